#include "game/GameTurning.h"

#include "actions/Actions.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"

using namespace eng;

namespace {
constexpr int kInferno = 2;
constexpr int kInfernoSide = 6;
} // namespace

GameTurning::GameTurning(int subMode_) : GameArcade(subMode_) {
    if (subMode == kInferno) columns = rows = kInfernoSide; // before the board is built: tile size and pool follow
}

bool GameTurning::init() {
    if (!GameLayer::init()) return false;
    missedTiles.reserve(8);
    setSpeed(subMode == kInferno ? 1 : subMode);
    flipAction_ = Sequence::create({RotateBy::create(kFlipDuration, 180), CallFunc::create([this] { flipDone(); })});
    return true;
}

void GameTurning::reload() {
    GameArcade::reload();
    turnTimer = 0;
    // A retry cut short by a flip under way: its end never comes, so touches come back here.
    if (flipping) {
        boardNode->stopAllActions();
        flipping = false;
        Director::instance().getEventDispatcher().resumeEventListenersForTarget(this);
    }
    boardNode->setRotation(0);
}

Color3B GameTurning::getEndColor(Node*) { return {48, 80, 190}; }

void GameTurning::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    if (gameOver || !missedTiles.empty()) return;
    turnTimer += dt;
    if (turnTimer > kTurnSeconds) {
        flip();
        turnTimer = 0;
    }
}

void GameTurning::flip() {
    flipping = true;
    Director::instance().getEventDispatcher().pauseEventListenersForTarget(this);
    boardNode->runAction(flipAction_.get());
}

void GameTurning::flipDone() {
    flipping = false;
    // A miss during the flip paused the layer for its pull-back: resuming here would let a tap raise a
    // second result screen.
    if (gameOver || !missedTiles.empty()) return;
    Director::instance().getEventDispatcher().resumeEventListenersForTarget(this);
}
