#pragma once
// Classic over 25 tiles where some black tiles lie under ice: the first tap breaks the ice, the second scores.
#include "game/CoverPool.h"
#include "game/GameClassic.h"

namespace eng {
class ParticleSystem;
}

class GameFrozen : public GameClassic {
public:
    explicit GameFrozen(int subMode);
    ~GameFrozen() override;

    bool init() override;
    void reload() override;
    void complete() override;
    void newRow() override;
    void touch(eng::Sprite* tile) override;
    void recycleTile(eng::Node* tile) override;
    bool isTouchable(eng::Node* tile) override;
    /// Unlinks a cover from its tile, hides it and puts it at the front of the free covers.
    virtual void recycleCover(eng::Node* cover);

    /// A cover sized to one tile, from the pool (or new), listed as active.
    eng::Sprite* getFreeCover();

    CoverPool covers;
    eng::ParticleSystem* iceBurst = nullptr; // may be null when its plist is missing
    int shortestIceInterval = 5;
    int longestIceInterval = 15;
    int rowsSinceIce = 0;
    int nextIceInterval = 0;

private:
    void drawNextIceInterval();
};
