/*
 * Times a run over a fixed number of tiles and shows the time as the score. reload zeroes the
 * clock, start schedules tick, and tick adds up the time and refreshes the label. complete turns
 * the sum into the result and brings the finish block into view, while a failed run leaves through
 * end without a time.
 */
#include "game/GameClassic.h"

#include <string>

#include "game/TileClock.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
const std::string kTickKey = "GameClassic::tick"; // built once: the clock starts again with every game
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
    // The block is kept between runs, so a retry has to hide it; it is null until first needed.
    if (finishBlock) finishBlock->setVisible(false);
    elapsedTime = 0;
    setScore((std::string(timeToCStr(0)) + "\"").c_str());
}

void GameClassic::start() {
    GameLayer::start();
    schedule([this](float dt) { tick(dt); }, tileClockInterval(), kTickKey);
}

void GameClassic::tick(float dt) {
    if (!started) return;
    elapsedTime += dt;
    setScore(timeToCStr(elapsedTime));
}

void GameClassic::push() { pushTowardsFinish(courseLength, finishBlock); }

// Cut, not rounded: 12.3456 s gives 12345.
int GameClassic::timeScore() const { return static_cast<int>(1000 * elapsedTime); }

void GameClassic::showFinishBlock() {
    if (!finishBlock) finishBlock = makeFinishBlock(courseLength);
    finishBlock->setVisible(true);
    scrollNode->stopAllActions(); // a slide still under way would carry the block off its place
    const float bottom = convert(finishBlock->getPosition()).y;
    // Lowers the board by the block's current height: if convert gives 300, the scroll node moves
    // down 300 and the block's position lands at 0.
    scrollNode->setPositionY(scrollNode->getPositionY() - bottom);
}

void GameClassic::complete() {
    // On false the labels stay visible and gameOver is not set here.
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
