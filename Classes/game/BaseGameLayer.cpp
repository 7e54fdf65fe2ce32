#include "game/BaseGameLayer.h"

#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "game/GameLayer.h"

BaseGameLayer::BaseGameLayer(int subMode_) : subMode(subMode_) {}

BaseGameLayer* BaseGameLayer::create(GameMode mode, int subMode) {
    // The action mini-games join this switch as they are built; until then their numbers get a tile board.
    BaseGameLayer* layer = GameLayer::create(mode, subMode);
    layer->mode = mode;
    return layer;
}

void BaseGameLayer::reload() {
    resume();
    scheduleOnce([this](float dt) { loadAd(dt); }, 0.5f, "loadAd");
    Sharer::shareApp()->shareHelper()->showAd(false, true);
}

void BaseGameLayer::loadAd(float) { Sharer::shareApp()->shareHelper()->showAd(true, false); }
