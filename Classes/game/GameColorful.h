#pragma once
// Classic over 50 tiles whose black tiles take random bright colours; the result sits on four coloured bands.
#include "game/GameClassic.h"

class GameColorful : public GameClassic {
public:
    explicit GameColorful(int subMode) : GameClassic(subMode) {}

    void complete() override;
    /// Black tiles: a random blink colour (the player's chosen colours are not used); others as the board.
    eng::Color3B getTileColor(int type) const override;

private:
    eng::Node* makeBands();
};
