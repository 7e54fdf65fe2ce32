/*
 * Supplies the choices that set this six-wide board apart: a bit mask of black columns, a colour
 * for each tile tag and the bands a run ends on.
 */
#include "game/GameTriple.h"

#include <cstdlib>

#include "game/Shuffle.h"
#include "math/Random.h"

using namespace eng;

namespace {
constexpr int kSide = 6;
constexpr int kBlackPerRow = 3;
constexpr Color3B kWhite{245, 245, 245};
constexpr Color3B kStartRow{249, 231, 24};
constexpr Color3B kTileColours[3] = {{134, 179, 85}, {125, 95, 61}, {227, 147, 22}};
constexpr Color3B kBands[3] = {{185, 117, 90}, {227, 172, 57}, {98, 135, 30}};
} // namespace

GameTriple::GameTriple() : GameDouble(-1) {}

bool GameTriple::init() {
    columns = rows = kSide; // before the board is built: tile size and pool follow
    if (!GameArcade::init()) return false;
    setSpeed(0);
    return true;
}

uint32_t GameTriple::pickBlackColumns() {
    const std::array<int, kSide> order = shuffledIndices<kSide>();
    uint32_t black = 0;
    // Bit n stands for column n, so an order starting 4, 0, 2 gives 16 + 1 + 4 = 21.
    for (int i = 0; i < kBlackPerRow; ++i) black |= 1u << order[i];
    return black;
}

Color3B GameTriple::getDoubleTileColor(int tag, int) {
    if (tag == kTileStart) return kStartRow;
    if (tag != kTileBlack) return kWhite;
    // Drawn afresh on each call and regardless of column, so asking twice about one tile can give
    // two colours.
    return kTileColours[Random::shared().below(3)];
}

void GameTriple::end(Node* tile) { endOnBands(tile, kBands, 3); }
