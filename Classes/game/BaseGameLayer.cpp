#include "game/BaseGameLayer.h"

#include "GameOver.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "game/KeyLanes.h"
#include "game/ModeHold.h"

BaseGameLayer::BaseGameLayer(int subMode_) : subMode(subMode_) {}

void BaseGameLayer::onEnter() {
    Layer::onEnter();
    ModeHold::update();
}

void BaseGameLayer::onExit() {
    Layer::onExit();
    ModeHold::update();
}

void BaseGameLayer::reload() {
    resume();
    scheduleOnce([this](float dt) { loadAd(dt); }, 0.5f, "loadAd");
    Sharer::shareApp()->shareHelper()->showAd(false, true);
}

void BaseGameLayer::loadAd(float) { Sharer::shareApp()->shareHelper()->showAd(true, false); }

void BaseGameLayer::autoplayStep(AutoplayInput&) {}

std::string BaseGameLayer::laneKeys() { return KeyLanes::laneBinding(laneCount()); }

GameOver* BaseGameLayer::resultScreen() { return dynamic_cast<GameOver*>(getChildByTag(resultTag)); }

GameOver* BaseGameLayer::presentResult(const ResultBackground& background, const ResultScore& score) {
    if (hasResultScreen()) return nullptr;
    GameOver* result = GameOver::create(mode, subMode);
    std::visit([result](const auto& b) { result->initBackground(b); }, background);
    if (const int* number = std::get_if<int>(&score)) {
        result->initScore(*number);
    } else {
        result->initScore(std::get<std::string>(score).c_str());
    }
    addChild(result, 2, resultTag);
    return result;
}
