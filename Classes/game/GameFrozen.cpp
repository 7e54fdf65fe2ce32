/*
 * Adds ice rows to the classic board. Rows are counted since the last ice row; when the count
 * reaches a drawn interval, the new row gets a frozen tile with a linked cover, otherwise the base
 * class builds a plain row. A tap on a frozen tile only breaks the ice, and the next one goes to
 * the base class. Covers are pooled apart from the tiles, so each path that retires a tile must
 * also give back its cover.
 */
#include "game/GameFrozen.h"

#include <cstdlib>

#include "base/Director.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr const char* kCoverPicture = "IceBlock.png";
constexpr const char* kResultPicture = "IceBlockBig.png";
constexpr const char* kBurstFile = "bombParticleIce.plist";
constexpr int kCoversMadeAhead = 2;
} // namespace

GameFrozen::GameFrozen(int subMode_) : GameClassic(subMode_) {
    Director::instance().getTextureCache().addImage(kCoverPicture);
}

// Drops the picture the constructor put in the cache, so it stays cached only as long as the mode
// lives.
GameFrozen::~GameFrozen() { Director::instance().getTextureCache().removeTextureForKey(kCoverPicture); }

bool GameFrozen::init() {
    if (!GameClassic::init()) return false;
    covers.build(scrollNode, kCoverPicture, kCoversMadeAhead);
    iceBurst = CoverPool::makeBurst(scrollNode, kBurstFile, 1.5f, 2);
    return true;
}

void GameFrozen::drawNextIceInterval() {
    nextIceInterval = drawCoverInterval(shortestIceInterval, longestIceInterval);
}

void GameFrozen::reload() {
    GameClassic::reload();
    // GameLayer::clearBoard hands tiles back without calling recycleTile, so covers still in use
    // have to be returned here.
    covers.giveBackAll([this](Node* cover) { recycleCover(cover); });
    rowsSinceIce = 0;
    drawNextIceInterval();
}

void GameFrozen::complete() {
    if (!presentResult(std::string(kResultPicture), timeScore())) return;
    showFinishBlock();
    scoreLabel->setVisible(false);
    gameOver = true;
}

// Ice rows ----------------------------------------------------------------------------------------------------

void GameFrozen::newRow() {
    // With an interval of 5 the count goes 1, 2, 3, 4 for plain rows and the fifth row is the ice
    // row.
    if (++rowsSinceIce < nextIceInterval) {
        GameClassic::newRow();
        return;
    }
    buildIceRow();
}

void GameFrozen::buildIceRow() {
    // Counted by hand: placeRowAroundTile does not touch rowsGenerated, while GameLayer::newRow
    // does.
    ++rowsGenerated;
    rowsSinceIce = 0;
    drawNextIceInterval();
    Sprite* tile = placeRowAroundTile(getBlackTileIndex());
    CoverPool::link(getFreeCover(), tile);
    // The tile arrives white. It takes a black tile's colour but the frozen tag, which is what
    // routes its first tap to breakIce.
    tile->setColor(getTileColor(kTileBlack));
    tile->setTag(kTileFrozen);
}

// Covers ------------------------------------------------------------------------------------------------------

Sprite* GameFrozen::getFreeCover() {
    Sprite* cover = covers.take();
    CoverPool::fitToTile(cover, tileSize);
    return cover;
}

void GameFrozen::recycleCover(Node* cover) { covers.giveBack(cover); }

void GameFrozen::recycleTile(Node* tile) {
    // The cover goes first; otherwise the tile would return to its pool with a cover still linked
    // to it.
    if (Node* cover = CoverPool::coverOf(tile)) recycleCover(cover);
    GameClassic::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameFrozen::isTouchable(Node* tile) { return (tile && tile->getTag() == kTileFrozen) || GameClassic::isTouchable(tile); }

void GameFrozen::breakIce(Sprite* tile) {
    CoverPool::thaw(tile, iceBurst, tileScale, [this](Node* cover) { recycleCover(cover); });
}

void GameFrozen::touch(Sprite* tile) {
    if (tile && tile->getTag() == kTileFrozen) {
        breakIce(tile); // scores nothing and leaves the board still: the tile now needs its own tap
        return;
    }
    GameClassic::touch(tile);
}
