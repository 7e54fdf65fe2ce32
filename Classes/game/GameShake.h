#pragma once
// Shake mode: the endless board shakes every 3 seconds; "STRONG" and "DOOM" (6 x 6) also move every
// untapped black tile to another column of its row at each shake.
#include "actions/Action.h"
#include "game/GameArcade.h"

class GameShake : public GameArcade {
public:
    explicit GameShake(int subMode);

    bool init() override;
    void reload() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    /// The endless board's step, then the shake timer.
    void scroll(float dt) override;

    /// Shakes the tile node; in the strong sub-modes moves the black tile of every live row from the lowest up.
    void shake();

    float shakeTimer = 0;

    static constexpr float kShakeSeconds = 3;
    static constexpr float kShakeDuration = 0.3f;
    static constexpr float kShakeFactor = 0.6f; // of a tile's height

private:
    /// The one shake, built once: a shake ends long before the next starts, so each run reuses it.
    eng::RefPtr<eng::Action> shakeAction_;
};
