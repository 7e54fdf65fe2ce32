#include "game/BaseGameLayer.h"

#include "Helper/Share/Helper.h"
#include "game/GameLayer.h"
#include "game/GameFlappyBird.h"
#include "game/GameRunning.h"
#include "game/GameJumping.h"
#include "game/GameForce.h"

BaseGameLayer::BaseGameLayer(int subMode_) : subMode(subMode_) {}

BaseGameLayer* BaseGameLayer::create(GameMode mode, int subMode) {
    // The action mini-games join this switch as they are built; until then their numbers get a tile board.
    BaseGameLayer* layer = nullptr;
    switch (mode) {
    case kModeFlappy: layer = GameFlappyBird::create(); break;
    case kModeRunning: layer = GameRunning::create(subMode); break;
    case kModeJumping: layer = GameJumping::create(subMode); break;
    case kModeForce: layer = GameForce::create(); break;
    default: layer = GameLayer::create(mode, subMode);
    }
    if (!layer) return nullptr;
    layer->mode = mode;
    return layer;
}

void BaseGameLayer::reload() {
    resume();
    scheduleOnce([this](float dt) { loadAd(dt); }, 0.5f, "loadAd");
    Helper::showAd(false, true);
}

void BaseGameLayer::loadAd(float) { Helper::showAd(true, false); }
