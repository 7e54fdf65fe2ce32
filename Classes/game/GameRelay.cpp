/*
 * Turns the inherited board into a countdown that tapping tops up: the tap that brings the score
 * to a multiple of segmentLength sets timeLeft back to timeLimit and replays a fading notice. The
 * score label shows the time, coloured by the share that is left, while the bar shows how far the
 * current segment has come.
 */
#include "game/GameRelay.h"

#include <algorithm>
#include <cstdio>

#include "actions/Actions.h"
#include "scene/ProgressTimer.h"
#include "text/Label.h"

using namespace eng;

namespace {
const Color3B kFullColour{0, 255, 0};
const Color3B kEndColour{121, 121, 121};
} // namespace

bool GameRelay::init() {
    if (!GameZen::init()) return false;
    timeLimit = timeLeft = 10;
    progressTarget = static_cast<int>(segmentLength);
    progressBar->setVisible(true);
    char text[16];
    snprintf(text, sizeof text, "%d\"", static_cast<int>(timeLimit));
    refillLabel = makeNoticeLabel(text, 130);
    refillLabel->setColor(kFullColour);
    refillLabel->setVisible(false);
    refillLabel->setPositionX(getContentSize().width * 0.5f);
    addChild(refillLabel);
    refillNotice_ = Sequence::create({Spawn::create({EaseSineIn::create(FadeOut::create(1.0f)),
                                                     EaseSineOut::create(MoveBy::create(1.0f, {0, 50}))}),
                                      Hide::create()});
    return true;
}

void GameRelay::reload() {
    GameZen::reload();
    setScore(timeToCStr(timeLimit));
    scoreLabel->setColor(kFullColour);
    refillLabel->stopAllActions();
    refillLabel->setVisible(false);
    progressBar->setVisible(true);
    GameLayer::progress(0.0f);
}

bool GameRelay::onTouchBegan(Touch* touchInfo, Event* event) {
    const int before = score;
    const bool claimed = GameZen::onTouchBegan(touchInfo, event);
    // Only the tap that scored the segment's last tile refills; a later wrong tap on that score must not.
    if (claimed && score != before && score != 0 && static_cast<unsigned>(score) % segmentLength == 0) refill();
    return claimed;
}

void GameRelay::refill() {
    timeLeft = timeLimit;
    // One action object serves each refill, so a run still under way is stopped first. Opacity and
    // height are put back because the last run faded the label out and moved it up by 50.
    refillLabel->stopAllActions();
    refillLabel->setOpacity(255);
    refillLabel->setPositionY(getContentSize().height * 0.75f);
    refillLabel->setVisible(true);
    refillLabel->runAction(refillNotice_.get());
}

Color3B GameRelay::getEndColor(Node*) { return kEndColour; }

void GameRelay::touch(Sprite* tile) { GameLayer::touch(tile); }

void GameRelay::progress() {
    // With 50 tiles to a segment, a score of 120 gives 20 / 50 = 0.4; at 150 the remainder is 0
    // and the bar begins again.
    GameLayer::progress(static_cast<float>(static_cast<unsigned>(score) % segmentLength) /
                        static_cast<float>(segmentLength));
}

Color3B GameRelay::timeColour(float fractionLeft) {
    const float f = std::clamp(fractionLeft, 0.0f, 1.0f);
    // Red rises first, then green falls: 0.75 gives red 127, 0.25 gives green 127, and both halves
    // meet at yellow.
    if (f > 0.5f) return {static_cast<uint8_t>((1 - 2 * (f - 0.5f)) * 255), 255, 0};
    return {255, static_cast<uint8_t>(f * 255 * 2), 0};
}

void GameRelay::tick(float dt) {
    GameZen::tick(dt);
    setScore(timeToCStr(timeLeft));
    // A limit of 0 would divide by zero, so it counts as no time left and shows red.
    scoreLabel->setColor(timeColour(timeLimit > 0 ? timeLeft / timeLimit : 0));
}
