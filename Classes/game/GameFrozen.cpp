/*
 * Mixes iced rows into the classic board: rowsSinceIce and a drawn interval decide whether newRow
 * takes its row from the cover pool or from the base class. A frozen tile counts as touchable, but
 * the tap that thaws it stops there, and only a later one reaches the classic touch. Covers return
 * to the pool on a thaw, with their recycled tile or on a reload.
 */
#include "game/GameFrozen.h"

#include <cstdlib>

#include "base/Director.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr const char* kResultPicture = "IceBlockBig.png";
} // namespace

GameFrozen::GameFrozen(int subMode_) : GameClassic(subMode_) {
    Director::instance().getTextureCache().addImage(kIcePicture);
}

GameFrozen::~GameFrozen() { Director::instance().getTextureCache().removeTextureForKey(kIcePicture); }

bool GameFrozen::init() {
    if (!GameClassic::init()) return false;
    iceBurst = covers.buildIce(scrollNode);
    return true;
}

void GameFrozen::drawNextIceInterval() {
    nextIceInterval = drawCoverInterval(shortestIceInterval, longestIceInterval);
}

void GameFrozen::reload() {
    GameClassic::reload();
    covers.giveBackAll([this](Node* cover) { recycleCover(cover); });
    rowsSinceIce = 0;
    drawNextIceInterval();
}

void GameFrozen::complete() {
    // When presentResult declines, the finish block, the score label and gameOver all stay as they
    // are.
    if (!presentResult(std::string(kResultPicture), timeScore())) return;
    showFinishBlock();
    scoreLabel->setVisible(false);
    gameOver = true;
}

// Ice rows ----------------------------------------------------------------------------------------------------

void GameFrozen::newRow() {
    if (!CoverPool::coveredRowDue(rowsSinceIce, nextIceInterval, shortestIceInterval, longestIceInterval)) {
        GameClassic::newRow();
        return;
    }
    // GameClassic::newRow is skipped on this path, so the count has to be raised here.
    ++rowsGenerated; // an ice row is a row of the course
    CoverPool::placeCoveredRow(*this, [this] { return getFreeCover(); }, kTileFrozen);
}

// Covers ------------------------------------------------------------------------------------------------------

Sprite* GameFrozen::getFreeCover() { return covers.takeFitted(tileSize); }

void GameFrozen::recycleCover(Node* cover) { covers.giveBack(cover); }

void GameFrozen::recycleTile(Node* tile) {
    // The cover goes back first, so that the tile reaches the base class's recycling without one.
    CoverPool::giveBackCoverOf(tile, [this](Node* cover) { recycleCover(cover); });
    GameClassic::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameFrozen::isTouchable(Node* tile) { return CoverPool::isFrozen(tile) || GameClassic::isTouchable(tile); }

void GameFrozen::touch(Sprite* tile) {
    // Breaking ice scores nothing and leaves the board still: the tile now needs its own tap.
    if (CoverPool::thawIfFrozen(tile, iceBurst, tileScale, [this](Node* cover) { recycleCover(cover); })) return;
    GameClassic::touch(tile);
}
