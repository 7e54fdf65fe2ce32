#include "game/GameSide.h"

// The board keeps the square 4 x 4 shape: a line of `columns` tiles spans the height.
GameSide::GameSide() : GameArcade(-1) {}

bool GameSide::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    return true;
}

void GameSide::loadAd(float) {}

eng::Color3B GameSide::getEndColor(eng::Node*) { return {196, 10, 170}; }

BoardAxis GameSide::travelAxis() const { return BoardAxis::Horizontal; }
