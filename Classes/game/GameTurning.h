#pragma once
// Turning mode: every 4 seconds the endless board flips upside down (and back 4 seconds later); touches
// are ignored during each 0.3-second flip. "INFERNO" plays it on a 6 x 6 board.
#include "actions/Action.h"
#include "game/GameArcade.h"

class GameTurning : public GameArcade {
public:
    explicit GameTurning(int subMode);

    /// The board's own set-up and one speed level (INFERNO runs at FASTER's speeds, not the slow level 2).
    bool init() override;
    void reload() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    /// The endless board's step, then the turn timer.
    void scroll(float dt) override;

    /// Pauses the touch listeners and rotates the board by 180 degrees; touches come back when it is done.
    void flip();

    /// The board node's rotation: 0, 180, 360, ... between flips.
    float boardRotation() const { return boardNode->getRotation(); }

    float turnTimer = 0;
    bool flipping = false;

    static constexpr float kTurnSeconds = 4;
    static constexpr float kFlipDuration = 0.3f;

private:
    /// The flip's end: touches return only while no miss or end is under way.
    void flipDone();

    /// The one flip, built once: a flip ends long before the next starts, so each run reuses it.
    eng::RefPtr<eng::Action> flipAction_;
};
