#pragma once
// CatchMe mode: the endless board whose black tiles jump: every 2 seconds the black tile of a random row
// ("DOUBLE-2": of two different rows) moves to another column.
#include "game/GameArcade.h"

class GameCatchMe : public GameArcade {
public:
    explicit GameCatchMe(int subMode);

    bool init() override;
    void reload() override;
    /// Every end shows the mode's picture.
    void end(const eng::Color3B& colour) override;
    /// The endless board's step, then the jump timer.
    void scroll(float dt) override;
    using GameArcade::end;

    /// Moves the black tiles of one or two random rows from the lowest live one up; nothing when none is left.
    void jump();

    float jumpTimer = 0;

    static constexpr float kJumpSeconds = 2;

private:
    bool rowHasTouchable(int row);
};
