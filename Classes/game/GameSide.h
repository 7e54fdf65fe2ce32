#pragma once
// Side mode: the endless board turned on its side. Upright lines, one black tile each, enter on the right
// and travel left; a black tile that leaves the left edge ends the game.
#include "game/GameArcade.h"

class GameSide : public GameArcade {
public:
    GameSide();

    bool init() override;
    /// No banner request in this mode.
    void loadAd(float) override;
    eng::Color3B getEndColor(eng::Node* tile) override;

protected:
    BoardAxis travelAxis() const override;
};
