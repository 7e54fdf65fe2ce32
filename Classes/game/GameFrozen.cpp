#include "game/GameFrozen.h"

#include <algorithm>
#include <cstdlib>

#include "base/Director.h"
#include "game/Pool.h"
#include "particles/ParticleSystem.h"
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

GameFrozen::~GameFrozen() { Director::instance().getTextureCache().removeTextureForKey(kCoverPicture); }

bool GameFrozen::init() {
    if (!GameClassic::init()) return false;
    coverLayer = Node::create();
    scrollNode->addChild(coverLayer, 1);
    for (int i = 0; i < kCoversMadeAhead; ++i) {
        Sprite* cover = Sprite::create(kCoverPicture);
        cover->setVisible(false);
        coverLayer->addChild(cover);
        freeCovers.push_back(cover);
    }
    iceBurst = ParticleSystem::create(kBurstFile);
    if (iceBurst) {
        iceBurst->setScale(1.5f);
        iceBurst->setVisible(false);
        iceBurst->stopSystem();
        scrollNode->addChild(iceBurst, 2);
    }
    return true;
}

void GameFrozen::drawNextIceInterval() {
    nextIceInterval = shortestIceInterval + static_cast<int>(lrand48() % (longestIceInterval - shortestIceInterval));
}

void GameFrozen::reload() {
    GameClassic::reload();
    while (!activeCovers.empty()) recycleCover(activeCovers.back());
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
    if (++rowsSinceIce < nextIceInterval) {
        GameClassic::newRow();
        return;
    }
    buildIceRow();
}

void GameFrozen::buildIceRow() {
    ++rowsGenerated;
    rowsSinceIce = 0;
    drawNextIceInterval();
    const float y = activeTiles.empty() ? 0.5f * tileSize.height : activeTiles.back()->getPositionY() + tileSize.height;
    const int black = getBlackTileIndex();
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = getFreeTile();
        tile->setPosition((i + 0.5f) * tileSize.width, y);
        if (i != black) {
            tile->setTag(kTileWhite);
            tile->setColor(TILE_COLORS[kTileWhite]);
            continue;
        }
        Sprite* cover = getFreeCover();
        cover->setPosition(tile->getPosition());
        cover->setUserData(tile);
        tile->setUserData(cover);
        tile->setColor(getTileColor(kTileBlack));
        tile->setTag(kTileFrozen);
    }
}

// Covers ------------------------------------------------------------------------------------------------------

Sprite* GameFrozen::getFreeCover() {
    Sprite* cover = takeFromPool(
        freeCovers, activeCovers,
        [this] {
            Sprite* made = Sprite::create(kCoverPicture);
            coverLayer->addChild(made);
            return made;
        },
        [](Sprite* reused) {
            reused->setVisible(true);
            reused->setOpacity(255);
        });
    const Size content = cover->getContentSize();
    if (content.width > 0 && content.height > 0)
        cover->setScale(tileSize.width / content.width, tileSize.height / content.height);
    return cover;
}

void GameFrozen::recycleCover(Node* cover) {
    if (!cover) return;
    if (auto* tile = static_cast<Node*>(cover->getUserData())) tile->setUserData(nullptr);
    cover->setUserData(nullptr);
    cover->setVisible(false);
    cover->stopAllActions();
    giveBackToPool(activeCovers, freeCovers, static_cast<Sprite*>(cover));
}

void GameFrozen::recycleTile(Node* tile) {
    if (tile) {
        if (auto* cover = static_cast<Node*>(tile->getUserData())) recycleCover(cover);
    }
    GameClassic::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameFrozen::isTouchable(Node* tile) { return (tile && tile->getTag() == kTileFrozen) || GameClassic::isTouchable(tile); }

void GameFrozen::breakIce(Sprite* tile) {
    if (iceBurst) {
        iceBurst->setPosition(tile->getPosition());
        iceBurst->resetSystem();
        iceBurst->setVisible(true);
    }
    auto* cover = static_cast<Node*>(tile->getUserData());
    if (!cover) return;
    recycleCover(cover);
    tile->stopAllActions();
    tile->setScale(tileScale.x, tileScale.y);
    tile->setTag(kTileBlack);
}

void GameFrozen::touch(Sprite* tile) {
    if (tile && tile->getTag() == kTileFrozen) {
        breakIce(tile); // scores nothing and leaves the board still: the tile now needs its own tap
        return;
    }
    GameClassic::touch(tile);
}
