#include "game/GameAmazing.h"

#include <algorithm>

#include "base/Log.h"

using namespace eng;

GameAmazing::GameAmazing(int grid) : GameArcade(grid) {}

bool GameAmazing::init() {
    // The grid must be known before the board builds its tile size and pool.
    const int side = std::clamp(subMode + 2, 2, 10);
    if (side != subMode + 2) log("GameAmazing::init() - no grid %d, playing %d x %d", subMode, side, side);
    columns = rows = side;
    if (!GameArcade::init()) return false;
    // The big grids start slower and top out lower.
    setSpeed(subMode <= 5 ? 0 : 2);
    return true;
}

Color3B GameAmazing::getEndColor(Node*) { return {120, 0, 120}; }
