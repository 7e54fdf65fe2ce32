#include "game/GameClassic.h"

#include <string>

#include "actions/Actions.h"
#include "game/TileClock.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr const char* kTilePicture = "whiteBlock.png";
constexpr const char* kTickKey = "GameClassic::tick";
const Color3B kFinishColour{83, 215, 105};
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

void GameClassic::makeFinishBlock() {
    const Size size = getContentSize();
    finishBlock = Sprite::create(kTilePicture, {0, 0, size.width, size.height * 2});
    finishBlock->setColor(kFinishColour);
    finishBlock->setAnchorPoint({0, 0});
    finishBlock->setPosition(0, static_cast<float>(courseLength + 1) * tileSize.height);
    finishBlock->setVisible(false);
    tileNode->addChild(finishBlock, 2);
}

void GameClassic::recycleBottomRowSoon() {
    const int count = std::min(columns, static_cast<int>(activeTiles.size()));
    for (int i = 0; i < count; ++i) {
        Sprite* tile = activeTiles[i];
        // Run on the tile itself: recycling stops it, so a row is never handed back twice.
        tile->runAction(Sequence::create(
            {DelayTime::create(pushDuration), CallFuncN::create([this](Node* node) { recycleTile(node); })}));
    }
}

void GameClassic::push() {
    // The course's last row exists once rowsGenerated reaches its length; from then on the board only slides.
    if (static_cast<unsigned>(rowsGenerated) < static_cast<unsigned>(courseLength)) {
        GameLayer::push();
        return;
    }
    if (!finishBlock) makeFinishBlock();
    finishBlock->setVisible(true);
    recycleBottomRowSoon();
    if (score == courseLength) {
        scrollNode->runAction(Sequence::create({EaseSineOut::create(MoveBy::create(pushDuration, {0, -2 * tileSize.height})),
                                                CallFunc::create([this] { complete(); })}));
        return;
    }
    markTappedRowsPassed();
    scrollNode->runAction(EaseSineOut::create(MoveBy::create(pushDuration, {0, -tileSize.height})));
}

int GameClassic::timeScore() const { return static_cast<int>(1000 * elapsedTime); }

void GameClassic::showFinishBlock() {
    if (!finishBlock) makeFinishBlock();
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
