/*
 * Runs an endless board in which some rows carry a bomb. newRow asks CoverPool whether such a row
 * is due and, if so, lets it place one with getFreeBomb supplying the bomb; recycleTile and reload
 * hand bombs back to the same pool. A touch that the board's own judge leaves is tested against
 * the bombs, and a hit ends the game through detonate.
 */
#include "game/GameBomb.h"

#include "actions/Actions.h"
#include "input/Touch.h"

using namespace eng;

namespace {
constexpr int kBombsMadeAhead = 2;
} // namespace

GameBomb::GameBomb() : GameArcade(-1) {}

bool GameBomb::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    bombs.build(scrollNode, kBombPicture, kBombsMadeAhead);
    return true;
}

void GameBomb::reload() {
    GameArcade::reload();
    bombs.giveBackAll([this](Node* cover) { recycleBomb(cover); });
    rowsSinceBomb = 0;
    // Count and gap both start afresh, so a retry does not inherit the previous run's progress
    // towards a bomb.
    nextBombInterval = drawCoverInterval(shortestInterval, longestInterval);
}

Color3B GameBomb::getEndColor(Node*) { return {35, 135, 125}; }

// Bomb rows ---------------------------------------------------------------------------------------------------

void GameBomb::newRow() {
    if (!CoverPool::coveredRowDue(rowsSinceBomb, nextBombInterval, shortestInterval, longestInterval)) {
        GameArcade::newRow();
        return;
    }
    CoverPool::placeCoveredRow(*this, [this] { return getFreeBomb(); }, kTileBomb);
}

// Bombs -------------------------------------------------------------------------------------------------------

Sprite* GameBomb::getFreeBomb() {
    Sprite* bomb = bombs.take();
    CoverPool::showBomb(bomb, tileSize);
    return bomb;
}

void GameBomb::recycleBomb(Node* bomb) { bombs.giveBack(bomb); }

void GameBomb::recycleTile(Node* tile) {
    // The bomb is released before its tile: a tile handed back first could be reused with the old
    // bomb still linked to it.
    CoverPool::giveBackCoverOf(tile, [this](Node* bomb) { recycleBomb(bomb); });
    GameArcade::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameBomb::onTouchBegan(Touch* touchInfo, Event* event) {
    if (GameLayer::onTouchBegan(touchInfo, event)) return true;
    // Once the game is over no bomb may go off, as detonate would call end again.
    if (gameOver) return false;
    // Only the bombs below the lowest black tile can be hit: the rows above are not in play yet.
    const Vec2 point = tileNode->convertTouchToNodeSpace(touchInfo);
    // The early break relies on activeTiles running from the lowest row up. With no black tile on
    // the board, every bomb is tested.
    for (Sprite* tile : activeTiles) {
        if (tile->getTag() == kTileBlack) break;
        if (tile->getTag() == kTileBomb && tile->getBoundingBox().containsPoint(point)) {
            detonate(tile);
            return true;
        }
    }
    return false;
}

void GameBomb::detonate(Sprite* tile) {
    if (Node* bomb = CoverPool::coverOf(tile)) {
        auto fade = [](uint8_t opacity) { return EaseExponentialOut::create(FadeTo::create(0.1f, opacity)); };
        // Three fades of 0.1 s, played twice, make 0.6 s of blinking that finishes at opacity 0,
        // so the bomb ends up invisible.
        bomb->runAction(Repeat::create(Sequence::create({fade(0), fade(255), fade(0)}), 2));
    }
    tile->setColor(TILE_COLORS[3]);
    end(static_cast<Node*>(tile));
}
