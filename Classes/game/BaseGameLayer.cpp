/*
 * Gives the mode layers their shared life cycle: the hold is updated on entering and leaving, a
 * reload changes the ads, and a finished run raises a result screen. presentResult adds that
 * screen as a tagged child, and the same tag lets resultScreen find it and a second result be
 * refused. leave goes the other way, sliding a selection page in over the running scene.
 */
#include "game/BaseGameLayer.h"

#include "GameOver.h"
#include "GameSelectionLayer.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "game/KeyLanes.h"
#include "game/ModeHold.h"
#include "base/Director.h"
#include "actions/Actions.h"
#include "ui/ScreenSlide.h"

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

void BaseGameLayer::leave() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return;
    const float width = getContentSize().width;
    // A mode without an entry has no page to look up, so it falls back to page 0.
    const int page = isKnownMode(mode) ? modeInfo(mode).page : 0;
    GameSelectionLayer* selection = GameSelectionLayer::create(page);
    selection->setPosition(-width, 0);
    scene->addChild(selection, 1, GameSelectionLayer::tagOfPage(page));
    slideScreens(selection, this, {-width, 0})->setTag(2);
}

GameOver* BaseGameLayer::presentResult(const ResultBackground& background, const ResultScore& score) {
    // Asks through the virtual resultScreen, so a mode that keeps its results elsewhere is covered
    // too; the overload below looks only for the tag on its host.
    if (hasResultScreen()) return nullptr;
    return presentResult(*this, *this, resultTag, background, score);
}

GameOver* BaseGameLayer::presentResult(eng::Node& host, ResultOwner& owner, int tag,
                                       const ResultBackground& background, const ResultScore& score) {
    if (host.getChildByTag(tag)) return nullptr;
    // The layer itself passes an empty size; only a host inside it passes its own.
    GameOver* result = GameOver::create(mode, subMode, &owner, &host == this ? eng::Size{} : host.getContentSize());
    std::visit([result](const auto& b) { result->initBackground(b); }, background);
    if (const int* number = std::get_if<int>(&score)) {
        result->initScore(*number);
    } else {
        result->initScore(std::get<std::string>(score).c_str());
    }
    host.addChild(result, 2, tag);
    return result;
}
