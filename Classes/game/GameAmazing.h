#pragma once
// Amazing mode: the endless board on a square grid of 2 x 2 up to 10 x 10 tiles.
#include "game/GameArcade.h"

class GameAmazing : public GameArcade {
public:
    /// `grid` 0 to 8 gives 2 x 2 to 10 x 10.
    explicit GameAmazing(int grid);

    bool init() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
};
