/*
 * Adds a time limit to the base game and shows the tapped tiles as the score. start() schedules
 * two callbacks: countDown() lowers timeLeft and decides the end, while tick(float) only draws
 * what is left. reload() refills the time, so the same board can be played again.
 */
#include "game/GameZen.h"

#include <cmath>
#include <cstdio>

#include "Helper/Share/Sharer.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "game/TileClock.h"
#include "scene/ProgressTimer.h"
#include "text/Label.h"

using namespace eng;

namespace {
const Color3B kTimeOutColour{30, 127, 66};

float limitForSubMode(int subMode) {
    switch (subMode) {
    case 0: return 10;
    case 2: return 60;
    case 3: return 100;
    // Sub-mode 1 ends up here as well.
    default: return 30;
    }
}
} // namespace

bool GameZen::init() {
    if (!GameLayer::init()) return false;
    timeLimit = timeLeft = limitForSubMode(subMode);
    return true;
}

Label* GameZen::makeNoticeLabel(const std::string& text, float size) {
    const float s = Director::instance().getScaleX();
    Label* label = Label::createWithSystemFont(text, "SourceSansPro-Bold.ttf", size * s);
    // The text is made larger and shrunk back: at a scale of 2, size 45 is rendered at 90 and
    // shown at 45.
    label->setScale(1 / s);
    label->enableShadow({0, 0, 0, 255}, {2, -2});
    return label;
}

void GameZen::reload() {
    GameLayer::reload();
    setScore("00");
    progressBar->setVisible(true);
    GameLayer::progress(1.0f);
    timeLeft = timeLimit;
    if (timeOutLabel) timeOutLabel->setVisible(false);
}

void GameZen::start() {
    GameLayer::start();
    scheduleTileClock(*this, [this](float dt) { countDown(dt); }, [this](float dt) { tick(dt); });
}

void GameZen::countDown(float dt) {
    if (!started) return;
    const float before = timeLeft;
    timeLeft = timeLeft - dt > 0 ? timeLeft - dt : 0;
    if (timeLeft != 0) {
        // Fires when a whole second is crossed, as from 5.01 to 4.99; a frame that skips two
        // seconds gives one call.
        if (timeLeft < 6 && std::floor(timeLeft) != std::floor(before)) tick();
        return;
    }
    if (getTouchableTile(0)) {
        tick(dt); // the bar and label show the 0 before the end stops their beat
        GameLayer::end(kTimeOutColour);
        timeOut();
    }
}

void GameZen::tick(float) {
    // 15 s left of 30 gives a half-full bar; a zero limit gives an empty one instead of a division
    // by zero.
    if (started && mode == kModeTimed) GameLayer::progress(timeLimit > 0 ? timeLeft / timeLimit : 0);
}

void GameZen::timeOut() {
    if (!timeOutLabel) {
        timeOutLabel = makeNoticeLabel(Sharer::tr("Time Out"), 45);
        timeOutLabel->setAnchorPoint(scoreLabel->getAnchorPoint());
        // The score label has another parent, so its position goes through world coordinates.
        timeOutLabel->setPosition(convertToNodeSpace(scoreLabel->getParent()->convertToWorldSpace(scoreLabel->getPosition())));
        timeOutLabel->setColor(scoreLabel->getColor());
        addChild(timeOutLabel);
    }
    timeOutLabel->setVisible(true);
    timeOutLabel->runAction(Blink::create(0.6f, 3));
    scoreLabel->setVisible(false);
}

void GameZen::touch(Sprite* tile) {
    GameLayer::touch(tile);
    char text[16];
    // Pads to two digits: 7 shows as "07", 123 stays "123".
    snprintf(text, sizeof text, "%02d", score);
    setScore(text);
}
