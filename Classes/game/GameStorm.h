#pragma once
// Storm: the endless board where every three seconds each untapped black tile in play may freeze; ice takes
// a tap of its own, which scores nothing.
#include "game/CoverPool.h"
#include "game/GameArcade.h"

namespace eng {
class ParticleSystem;
}

class GameStorm : public GameArcade {
public:
    GameStorm();
    ~GameStorm() override;

    bool init() override;
    /// A new board is bare: the ice of the last one goes back to the pool.
    void reset() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    void touch(eng::Sprite* tile) override;
    /// Black tiles, frozen or not.
    bool isTouchable(eng::Node* tile) override;
    void scroll(float dt) override;
    void recycleTile(eng::Node* tile) override;
    /// Unlinks a cover from its tile, hides it and puts it first among the free covers.
    virtual void recycleCover(eng::Node* cover);

    /// An ice cover sized to one tile, from the pool (or new), listed as active.
    eng::Sprite* getFreeCover();

    static constexpr float kStormPeriod = 3;

    float stormTimer = 0;
    CoverPool covers;
    eng::ParticleSystem* iceBurst = nullptr; // null when its file is missing
    eng::ParticleSystem* storm = nullptr;    // the snow over the whole game; null when its file is missing

private:
    /// Freezes each black tile from the lowest row in play up with probability one half.
    void freeze();
};
