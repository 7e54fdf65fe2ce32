#include "game/GameCatchMe.h"

#include <cstdlib>

#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr int kDouble = 1;
} // namespace

GameCatchMe::GameCatchMe(int subMode_) : GameArcade(subMode_) {}

bool GameCatchMe::init() {
    if (!GameArcade::init()) return false;
    setSpeed(subMode == kDouble ? 2 : 0);
    return true;
}

void GameCatchMe::reload() {
    GameArcade::reload();
    jumpTimer = 0;
}

void GameCatchMe::end(const Color3B&) { endWithFileName("CatchBg.png", score); }

void GameCatchMe::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    if (!missedTiles.empty()) return; // a miss is being shown: the missed tile stays where it is
    jumpTimer += dt;
    if (jumpTimer >= kJumpSeconds) {
        jump();
        jumpTimer = 0;
    }
}

void GameCatchMe::jump() {
    const int rowCount = static_cast<int>(activeTiles.size()) / columns;
    const int start = activeRowStart();
    const int lowest = start < 0 ? rowCount : start / columns;
    // With every black tile taken there is no row to draw from (and the draw below would be modulo zero).
    if (lowest >= rowCount) return;
    const int span = rowCount - lowest;
    const int d = static_cast<int>(Random::shared().below(span));
    if (rowHasTouchable(lowest + d)) tileMove(lowest + d);
    if (subMode != kDouble || span - 1 <= 0) return;
    int f;
    do {
        f = static_cast<int>(Random::shared().below(span));
    } while (f == d);
    if (rowHasTouchable(lowest + f)) tileMove(lowest + f);
}
