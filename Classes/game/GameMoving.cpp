#include "game/GameMoving.h"

#include <cstdlib>

#include "actions/Actions.h"
#include "game/CoverPool.h"
#include "input/Touch.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

GameMoving::GameMoving() : GameArcade(0) {}

bool GameMoving::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    slidingTile = Sprite::create("whiteBlock.png", {0, 0, tileSize.width, tileSize.height});
    slidingTile->setColor(TILE_COLORS[kTileBlack]);
    slidingTile->setVisible(false);
    slidingTile->setTag(kTileTapped);
    tileNode->addChild(slidingTile, 1); // above its row, and above tiles the pool adds later
    approach_ = MoveTo::create(0, {});
    sweepRight_ = MoveTo::create(kSweepSeconds, {});
    sweepLeft_ = MoveTo::create(kSweepSeconds, {});
    Sequence* sweep = Sequence::create({sweepRight_.get(), sweepLeft_.get()});
    approachThenSweeps_ = Sequence::create({approach_.get(), Repeat::create(sweep, kSweeps)});
    sweepsForever_ = RepeatForever::create(sweep);
    return true;
}

bool GameMoving::slidingInPlay() const { return slidingTile && slidingTile->getTag() != kTileTapped; }

void GameMoving::drawNextInterval() {
    nextInterval = shortestInterval + static_cast<int>(Random::shared().below(longestInterval - shortestInterval));
}

void GameMoving::reload() {
    GameArcade::reload();
    // A sliding tile left from the last run must not end the new one.
    slidingTile->stopAllActions();
    slidingTile->setVisible(false);
    slidingTile->setTag(kTileTapped);
    rowsSinceSliding = 0;
    drawNextInterval();
}

void GameMoving::newRow() {
    // A sliding tile still in play is never taken over: it would go unjudged. The row waits for it to be
    // tapped or missed and the next row tries again.
    if (++rowsSinceSliding < nextInterval || slidingInPlay()) {
        GameArcade::newRow();
        return;
    }
    rowsSinceSliding = 0;
    drawNextInterval();
    startSliding(*CoverPool::placeRowAroundTile(*this, getBlackTileIndex()));
}

void GameMoving::startSliding(const Sprite& from) {
    slidingTile->stopAllActions();
    slidingTile->setPosition(from.getPosition());
    slidingTile->setScale(tileScale.x, tileScale.y);
    slidingTile->setVisible(true);
    slidingTile->setTag(kTileBlack);
    slidingTile->setColor(getTileColor(kTileBlack));
    const float w = slidingTile->getContentSize().width, width = getContentSize().width;
    const float y = from.getPositionY();
    sweepRight_->initWithDuration(kSweepSeconds, {width - w / 2, y});
    sweepLeft_->initWithDuration(kSweepSeconds, {w / 2, y});
    const float d = from.getPositionX() - w / 2;
    if (d > 0) {
        approach_->initWithDuration(d / (width - 2 * w), {w / 2, y});
        approachThenSweeps_->retime();
        slidingTile->runAction(approachThenSweeps_.get());
    } else {
        slidingTile->runAction(sweepsForever_.get());
    }
}

bool GameMoving::onTouchBegan(Touch* touchInfo, Event*) {
    if (gameOver) return false;
    const Vec2 point = tileNode->convertTouchToNodeSpace(touchInfo);
    slidingTile->setScale(kTouchScale);
    if (slidingInPlay() && slidingTile->getBoundingBox().containsPoint(point)) {
        slidingTile->stopAllActions();
        touch(slidingTile);
        return true;
    }
    slidingTile->setScale(tileScale.x, tileScale.y);
    return judgeEveryTile(point);
}

void GameMoving::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    if (gameOver || !missedTiles.empty() || !slidingInPlay()) return; // a miss is being shown already
    if (convert(slidingTile->getPosition()).y + 0.5f * tileSize.height >= 0) return;
    slidingTile->stopAllActions();
    missedTiles.push_back(slidingTile);
    miss(slidingTile);
}

// The bot and the keys ------------------------------------------------------------------------------------------

bool GameMoving::slidingIsLowest() {
    if (!slidingInPlay() || !missedTiles.empty()) return false;
    const Sprite* lowest = GameArcade::autoplayTarget();
    return !lowest || slidingTile->getPositionY() <= lowest->getPositionY();
}

Sprite* GameMoving::autoplayTarget() { return slidingIsLowest() ? slidingTile : GameArcade::autoplayTarget(); }

std::optional<Vec2> GameMoving::lanePoint(int lane) {
    if (gameOver || lane < 0 || lane >= columns || !slidingIsLowest()) return GameArcade::lanePoint(lane);
    // The sliding row is all white: a lane presses that row where the lane crosses it, and the sliding tile
    // when it is there.
    const float y = slidingTile->getPositionY();
    for (size_t first = 0; first + columns <= activeTiles.size(); first += columns)
        if (activeTiles[first]->getPositionY() == y) return pressablePoint(*activeTiles[first + lane]);
    return std::nullopt;
}
