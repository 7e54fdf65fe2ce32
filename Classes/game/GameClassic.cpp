#include "game/GameClassic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/TileClock.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
const Color3B kResultColour{16, 77, 246};

int courseForSubMode(int subMode) {
    switch (subMode) {
    case 0: return 25;
    case 1: return 50;
    case 2: return 100;
    case 3: return 200;
    default: return 50;
    }
}
} // namespace

GameClassic::GameClassic(int subMode_) : GameLayer(subMode_), courseLength(courseForSubMode(subMode_)) {
    progressTarget = courseLength;
}

void GameClassic::reload() {
    GameLayer::reload();
    if (finishBlock) finishBlock->setVisible(false);
    elapsedTime = 0;
    courseEnd = std::numeric_limits<float>::infinity();
    setScore((std::string(timeToCStr(0)) + "\"").c_str());
}

void GameClassic::start() {
    GameLayer::start();
    scheduleTileClock(*this, [this](float dt) { countTime(dt); }, [this](float dt) { tick(dt); });
}

void GameClassic::countTime(float dt) {
    if (started) elapsedTime = std::min(elapsedTime + dt, courseEnd);
}

void GameClassic::tick(float) {
    if (started) setScore(timeToCStr(elapsedTime));
}

void GameClassic::push() {
    course.push(*this, courseLength, finishBlock);
    // The course ends when the last tap's slide does. That moment is known to the instant here; the frame
    // that sees the slide end comes up to a frame later, by a different part of a frame at each rate.
    if (score == courseLength) courseEnd = elapsedTime + pushDuration;
}

int GameClassic::timeScore() {
    if (std::isfinite(courseEnd)) elapsedTime = courseEnd; // the frame that sees the end comes after it
    return static_cast<int>(1000 * elapsedTime);
}

void GameClassic::showFinishBlock() {
    if (!finishBlock) finishBlock = FinishCourse::makeFinishBlock(*this, courseLength);
    finishBlock->setVisible(true);
    scrollNode->stopAllActions(); // a slide still under way would carry the block off its place
    const float bottom = convert(finishBlock->getPosition()).y;
    scrollNode->setPositionY(scrollNode->getPositionY() - bottom);
}

void GameClassic::complete() {
    if (!presentResult(kResultColour, timeScore())) return;
    showFinishBlock();
    scoreLabel->setVisible(false);
    scoreBackground->setVisible(false);
    gameOver = true;
}

void GameClassic::end(const Color3B& colour) {
    // A white tap fails the course: -1 reads as "Failed!" on the result screen.
    endWithColor(colour, -1);
}
