/*
 * Runs one board of a tap-the-black-tile race from layout to win or loss. Tiles hang in tileNode
 * under mover, so a scroll moves mover alone while the tiles keep their coordinates. A touch is
 * matched against the lowest row still holding a black tile; a hit goes through touch() to push(),
 * which scrolls and lays a new row or brings in the finish, and a white tile goes to end(). The
 * row logic rests on activeTiles being in groups of `columns`, bottom row first. `ended` blocks
 * further play until reload().
 */
#include "game/GameVSSubLayer.h"

#include <algorithm>
#include <cmath>

#include "Helper/Share/Sharer.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/GameLayer.h"
#include "game/Pool.h"
#include "game/TileRules.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr const char* kTilePicture = "whiteBlock.png";
constexpr Color3B kFinishGreen{83, 215, 105};
constexpr Color3B kWinBlue{10, 10, 220};
constexpr Color3B kLoseRed{252, 62, 57};

/// One scroll step's length in seconds: 0.15 x the stored "tiles_movement"; a damaged value counts as 1.
float storedMoveDuration() {
    const float factor = KeyValueStore::instance().getFloatForKey("tiles_movement", 1.0f);
    // The finite test is there for infinity, which would pass > 0: a stored 2 gives 0.3 s, while
    // -1 or infinity gives 0.15 s.
    return 0.15f * (std::isfinite(factor) && factor > 0 ? factor : 1.0f);
}
} // namespace

GameVSSubLayer* GameVSSubLayer::create(Size size) {
    auto* board = new GameVSSubLayer();
    board->setContentSize(size);
    if (!board->init()) {
        board->release();
        return nullptr;
    }
    board->autorelease();
    return board;
}

GameVSSubLayer::~GameVSSubLayer() {
    log("%s", "~GameVSSubLayer");
    // The callbacks hold a bare `this`, so the listeners must go with the board. The null tests
    // cover a board whose init() failed before making them.
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    if (touchListener_) dispatcher.removeEventListener(touchListener_);
    if (reloadListener_) dispatcher.removeEventListener(reloadListener_);
}

// Set-up ------------------------------------------------------------------------------------------------------

bool GameVSSubLayer::init() {
    if (!Node::init()) return false;
    const Size size = getContentSize();
    // Written as a negated test so that a NaN size fails too.
    if (!(size.width > 0 && size.height > 0)) return false;
    moveDuration = storedMoveDuration();
    container = Node::create();
    container->setContentSize(size);
    container->setAnchorPoint({0.5f, 0.5f});
    container->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(container);
    mover = Node::create();
    container->addChild(mover);
    tileNode = Node::create();
    mover->addChild(tileNode);

    Director& director = Director::instance();
    // A 300 x 600 board gets tiles of 100 x 200. newTileSprite() reads this size, so it must be
    // set before the pool is filled.
    tileSize = {size.width / columns, size.height / rows};
    tileScale = tiles::gapScale(tileSize);

    director.getTextureCache().addImage(kTilePicture);
    // With 3 columns and 3 rows this makes 18 tiles: the rows on show and three spare rows for
    // those still scrolling out.
    const int poolSize = columns * (rows + 3);
    freeTiles.reserve(poolSize * 2);
    activeTiles.reserve(poolSize * 2);
    for (int i = 0; i < poolSize; ++i) {
        Sprite* tile = newTileSprite();
        tile->setVisible(false);
        freeTiles.push_back(tile);
    }
    startLabel = tiles::makeStartLabel(tileSize.width);
    mover->addChild(startLabel);
    palette = tiles::selectedColors();

    EventDispatcher& dispatcher = director.getEventDispatcher();
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener_, this);
    reloadListener_ = dispatcher.addCustomEventListener("GameReload", [this](EventCustom* e) { gameReload(e); });
    return true;
}

Sprite* GameVSSubLayer::newTileSprite() {
    Sprite* tile = Sprite::create(kTilePicture, {0, 0, tileSize.width, tileSize.height});
    tileNode->addChild(tile);
    return tile;
}

// resume() undoes the pause() of a lost run. reset() must come before the label is placed, since
// it lays the black tile the label sits on.
void GameVSSubLayer::reload() {
    resume();
    reset();
    if (Sprite* first = getTouchableTile(0)) startLabel->setPosition(first->getPosition());
    startLabel->setOpacity(255);
    startLabel->setVisible(true);
    // Counts the rows laid with a black tile, without the start row: 2 of the 20 at this point.
    rowCounter = rows - 1;
    tappedCount = 0;
    nearMisses = nearMissAllowance = 0;
    blackCounter = 0;
    started = ended = false;
    lastTouched_ = nullptr;
}

void GameVSSubLayer::reset() {
    lastForcedColumn = -1;
    mover->stopAllActions(); // a scroll still running would carry the fresh board away
    mover->setPosition(0, 0);
    while (!activeTiles.empty()) recycleTile(activeTiles.back());
    if (finishArea) finishArea->setVisible(false);
    // The start row takes the first places in activeTiles. Its tag is neither black nor white, so
    // a tap on it neither scores nor loses.
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = getFreeTile();
        tile->setPosition((i + 0.5f) * tileSize.width, 0.5f * tileSize.height);
        tile->setTag(kTileStart);
        tile->setColor(getTileColor(kTileStart));
    }
    for (int r = 1; r < rows; ++r) placeRow((r + 0.5f) * tileSize.height, getBlackTileIndex());
}

// Tiles are taken left column first; touchableColumn() and columnPoint() count on that order.
void GameVSSubLayer::placeRow(float y, int black) {
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = getFreeTile();
        tile->setPosition((i + 0.5f) * tileSize.width, y);
        const int tag = i == black ? kTileBlack : kTileWhite;
        tile->setTag(tag);
        tile->setColor(getTileColor(tag));
    }
}

void GameVSSubLayer::newRow() {
    ++rowCounter;
    // The last active tile is in the top row, so a top row centred at 2.5 tile heights puts the
    // new one at 3.5. These are tile-node coordinates, which a running scroll does not change. The
    // list must not be empty.
    placeRow(activeTiles.back()->getPositionY() + tileSize.height, getBlackTileIndex());
}

// Pool and tiles ----------------------------------------------------------------------------------------------

Sprite* GameVSSubLayer::getFreeTile() {
    Sprite* tile = takeFromPool(freeTiles, activeTiles, [this] { return newTileSprite(); },
                                [](Sprite* reused) { reused->setVisible(true); });
    tile->setScale(tileScale.x, tileScale.y);
    return tile;
}

void GameVSSubLayer::recycleTile(Node* tile) {
    if (!tile) return;
    tile->setVisible(false);
    // A step still running would otherwise act on the tile after its next use.
    tile->stopAllActions();
    giveBackToPool(activeTiles, freeTiles, static_cast<Sprite*>(tile));
}

int GameVSSubLayer::getBlackTileIndex() {
    return tiles::nextBlackColumn(columns, blackRunLength, blackCounter, lastForcedColumn);
}

Color3B GameVSSubLayer::getTileColor(int kind) const {
    // Each black tile draws its own random palette colour; without a palette it takes the fixed
    // one.
    if (kind == kTileBlack && !palette.empty()) return palette[tiles::randomBelow(static_cast<int>(palette.size()))];
    return TILE_COLORS[kind == kTileBlack || kind == kTileStart ? kind : kTileWhite];
}

bool GameVSSubLayer::isTouchable(Node* tile) { return tile && tile->getTag() == kTileBlack; }

// `n` counts down on black tiles alone, because && skips the decrement for others: 0 gives the
// lowest black tile, 1 the next, and null means there are too few.
Sprite* GameVSSubLayer::getTouchableTile(int n) {
    for (Sprite* tile : activeTiles)
        if (isTouchable(tile) && n-- == 0) return tile;
    return nullptr;
}

// On a fresh board the start row fills indices 0 to 2, so this gives 3; after the first tap it
// gives 6 until done() drops the lowest row.
int GameVSSubLayer::currentRowStart() {
    const int start = tiles::firstRowHolding(activeTiles, columns, [this](Sprite* tile) { return isTouchable(tile); });
    // Rows are whole groups of `columns`; a short group at the end is no row to play.
    return start >= 0 && start + columns <= static_cast<int>(activeTiles.size()) ? start : -1;
}

// Touches -----------------------------------------------------------------------------------------------------

bool GameVSSubLayer::onTouchBegan(Touch* touchInfo, Event*) {
    if (ended) return false;
    const int start = currentRowStart();
    if (start < 0) {
        complete();
        return true;
    }
    const Vec2 point = tileNode->convertTouchToNodeSpace(touchInfo);
    for (int i = start; i < start + columns; ++i) {
        Sprite* tile = activeTiles[i];
        if (isTouchable(tile) && tiles::acceptsTap(tile, point, tileScale, nearMisses, nearMissAllowance)) {
            touch(tile);
            return true;
        }
    }
    // White tiles are tested after the black one, so a tap that acceptsTap() grants to the black
    // tile cannot lose the run. Taps on other rows are ignored.
    for (int i = start; i < start + columns; ++i) {
        Sprite* tile = activeTiles[i];
        if (tile->getTag() == kTileWhite && tile->getBoundingBox().containsPoint(point)) {
            tiles::flashWrongTile(tile);
            end(static_cast<Node*>(tile));
            return true;
        }
    }
    return false;
}

void GameVSSubLayer::onTouchEnded(Touch*, Event*) {
    // A tile recycled while the finger was still down is left alone.
    if (lastTouched_ && lastTouched_->isVisible()) lastTouched_->setScale(tileScale.x, tileScale.y);
    lastTouched_ = nullptr;
}

// Count and tag must change before push(): it compares the count with totalRows, and the new tag
// makes the next row the current one.
void GameVSSubLayer::touch(Sprite* tile) {
    ++tappedCount;
    tile->setColor(tiles::paleOf(tile->getColor()));
    tile->setTag(kTileTapped);
    lastTouched_ = tile;
    push();
    tile->setScale(tileScale.x, tileScale.y);
    if (!started) start();
}

void GameVSSubLayer::start() {
    startLabel->stopAllActions();
    startLabel->setVisible(false);
    started = true;
}

// Scrolling ---------------------------------------------------------------------------------------------------

void GameVSSubLayer::push() {
    // Two black rows exist at the start, so taps 1 to 18 each lay one more; from tap 19 on, the
    // finish comes in instead.
    if (rowCounter < totalRows) {
        tiles::markTappedRowsPassed(activeTiles, columns);
        mover->runAction(tiles::idleScrollStep(scrollSteps_, moveDuration, tileSize.height, [this] { done(); }));
        newRow();
        return;
    }
    if (!finishArea) {
        const Size size = getContentSize();
        finishArea = Sprite::create(kTilePicture, {0, 0, size.width, 2 * size.height});
        finishArea->setColor(kFinishGreen);
        finishArea->setAnchorPoint({0, 0});
        // The start row and 20 black rows fill 21 tile heights, and the finish begins right above
        // them. It is made once and kept for later runs.
        finishArea->setPosition(0, (totalRows + 1) * tileSize.height);
        tileNode->addChild(finishArea, 2);
    }
    finishArea->setVisible(true);
    // The finish slides do not call done(), so the lowest row's tiles return to the pool through
    // steps of their own.
    for (int i = 0; i < columns && i < static_cast<int>(activeTiles.size()); ++i) {
        Sprite* tile = activeTiles[i];
        tile->runAction(tiles::idleRecycleStep(finishRecycles_, moveDuration, [this](Node* node) { recycleTile(node); }));
    }
    // The scrolls add up to the finish's height: 18 taps of one row, one row for tap 19 and two
    // for tap 20 make 21.
    if (tappedCount == totalRows) {
        mover->runAction(
            tiles::idleScrollStep(finishLastSlides_, moveDuration, 2 * tileSize.height, [this] { complete(); }));
    } else {
        tiles::markTappedRowsPassed(activeTiles, columns);
        mover->runAction(tiles::idleSlideStep(finishSlides_, moveDuration, tileSize.height));
    }
}

void GameVSSubLayer::done() {
    for (int i = 0; i < columns && !activeTiles.empty(); ++i) recycleTile(activeTiles.front());
}

// Results -----------------------------------------------------------------------------------------------------

void GameVSSubLayer::complete() {
    // A touch during the last slide completes at once; the slide's own call then finds the board ended.
    if (ended) return;
    // Set before the callback, so that a call back into this board cannot report a second result.
    ended = true;
    if (endCallback) endCallback(this, true);
    if (!finishArea) return;
    // Only green: the finish area's lower edge on the board's lower edge.
    mover->stopAllActions();
    const Vec2 finish = container->convertToNodeSpace(tileNode->convertToWorldSpace(finishArea->getPosition()));
    // If mover stands at -19.5 rows, the finish is 1.5 rows up, and the correction gives exactly
    // -21.
    mover->setPositionY(mover->getPositionY() - finish.y);
}

void GameVSSubLayer::end(Node* tile) {
    // A null tile counts as a white one.
    const int tag = tile ? tile->getTag() : kTileWhite;
    end(tag != kTileWhite && tag != kTileBomb ? tile->getColor() : kLoseRed);
}

void GameVSSubLayer::end(const Color3B&) {
    if (ended) return;
    pause();
    ended = true;
    if (endCallback) endCallback(this, false);
}

Color3B GameVSSubLayer::resultColour(bool won) const { return won ? kWinBlue : kLoseRed; }

std::string GameVSSubLayer::resultText(bool won) const { return won ? Sharer::tr("WIN!!") : Sharer::tr("LOSE!!"); }

void GameVSSubLayer::leave() {
    if (leaveCallback) leaveCallback();
}

void GameVSSubLayer::gameReload(EventCustom* event) {
    // The board named in the event restarts through again(), so it must not restart a second time
    // here.
    if (event->getUserData() == this) return;
    if (Node* panel = getChildByTag(kResultTag)) panel->removeFromParent();
    reload();
}

// Bots and keys -----------------------------------------------------------------------------------------------

int GameVSSubLayer::touchableColumn() {
    const int start = currentRowStart();
    if (start < 0) return -1;
    for (int i = 0; i < columns; ++i)
        if (isTouchable(activeTiles[start + i])) return i;
    return -1;
}

std::optional<Vec2> GameVSSubLayer::columnPoint(int column) {
    const int start = currentRowStart();
    // White columns get a point too, so the caller can also hit a wrong tile; touchableColumn()
    // tells which column is right.
    if (ended || start < 0 || column < 0 || column >= columns) return std::nullopt;
    const Sprite* tile = activeTiles[start + column];
    return tileNode->convertToWorldSpace(tile->getPosition());
}
