#include "game/GameShake.h"

#include "ui/CustomActions.h"

using namespace eng;

namespace {
constexpr int kSlight = 0, kDoom = 2;
constexpr int kDoomSide = 6;
} // namespace

GameShake::GameShake(int subMode_) : GameArcade(subMode_) {
    if (subMode == kDoom) columns = rows = kDoomSide; // before the board is built: tile size and pool follow
}

bool GameShake::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    shakeAction_ = Shake::create(kShakeDuration, Vec2(0, tileSize.height * kShakeFactor));
    return true;
}

void GameShake::reload() {
    GameArcade::reload();
    shakeTimer = 0;
}

Color3B GameShake::getEndColor(Node*) { return {84, 62, 54}; }

void GameShake::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    if (gameOver || !missedTiles.empty()) return; // a miss is being shown: the board holds still
    shakeTimer += dt;
    if (shakeTimer > kShakeSeconds) {
        shake();
        shakeTimer = 0;
    }
}

void GameShake::shake() {
    tileNode->runAction(shakeAction_.get());
    if (subMode == kSlight) return;
    const int start = activeRowStart();
    if (start < 0) return; // every black tile taken: nothing to move
    const int rowCount = static_cast<int>(activeTiles.size()) / columns;
    for (int row = start / columns; row < rowCount; ++row)
        if (rowHasTouchable(row)) tileMove(row);
}
