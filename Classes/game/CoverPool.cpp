/*
 * Lays sprites over tiles and reuses them through a pool. build must come first, since new covers
 * are added to its layer; take then hands out a cover, link ties it to a tile, and giveBack cuts
 * the tie and pools it again. The tie sits in the user data of both nodes, so a tile under a cover
 * can't keep anything else there. Other helpers place rows, fire bursts and crop pictures.
 */
#include "game/CoverPool.h"

#include <cstdlib>

#include "base/Director.h"
#include "math/Random.h"
#include "particles/ParticleSystem.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"

using namespace eng;

int drawCoverInterval(int shortest, int longest) {
    // For 5 and 9 this adds 0 to 3 and gives 5 to 8; when longest is not above shortest, no random
    // number is drawn.
    return longest > shortest ? shortest + static_cast<int>(Random::shared().below(longest - shortest)) : shortest;
}

void CoverPool::build(Node* scrollNode, std::string picture, int madeAhead) {
    picture_ = std::move(picture);
    layer = Node::create();
    scrollNode->addChild(layer, 1);
    pool.reserve(8);
    for (int i = 0; i < madeAhead; ++i) {
        Sprite* cover = make();
        cover->setVisible(false);
        pool.free.push_back(cover);
    }
}

ParticleSystem* CoverPool::buildIce(Node* scrollNode) {
    build(scrollNode, kIcePicture, 2);
    return makeBurst(scrollNode, kIceBurstFile, 1.5f, 2);
}

Sprite* CoverPool::make() {
    Sprite* cover = Sprite::create(picture_);
    layer->addChild(cover);
    return cover;
}

Sprite* CoverPool::take() {
    return pool.take([this] { return make(); },
                     [](Sprite* reused) {
                         // Undoes the hiding in giveBack and any fade; scale and colour stay as
                         // the last use left them.
                         reused->setVisible(true);
                         reused->setOpacity(255);
                     });
}

Sprite* CoverPool::takeFitted(const Size& tile) {
    Sprite* cover = take();
    fitToTile(cover, tile);
    return cover;
}

void CoverPool::cover(Sprite* cover, Sprite* tile, int tag) {
    link(cover, tile);
    tile->setTag(tag);
}

bool CoverPool::coveredRowDue(int& rowsSince, int& nextInterval, int shortest, int longest) {
    // With nextInterval 3, two calls answer false and the third true. Both counters belong to the
    // caller and change only here.
    if (++rowsSince < nextInterval) return false;
    rowsSince = 0;
    nextInterval = drawCoverInterval(shortest, longest);
    return true;
}

Sprite* CoverPool::placeRowAroundTile(GameLayer& board, int column) {
    const float height = board.tileSize.height;
    const std::vector<Sprite*>& tiles = board.activeTiles;
    // Worked out before the loop, because getFreeTile adds to activeTiles and back() would then be
    // a tile of this same row. Positions are tile centres, hence half a height on an empty board.
    const float y = tiles.empty() ? 0.5f * height : tiles.back()->getPositionY() + height;
    Sprite* special = nullptr;
    for (int i = 0; i < board.columns; ++i) {
        Sprite* tile = board.getFreeTile();
        tile->setPosition((i + 0.5f) * board.tileSize.width, y);
        tile->setTag(kTileWhite);
        tile->setColor(TILE_COLORS[kTileWhite]);
        if (i == column) special = tile;
    }
    return special;
}

void CoverPool::link(Sprite* cover, Node* tile) {
    cover->setPosition(tile->getPosition());
    cover->setUserData(tile);
    tile->setUserData(cover);
}

Node* CoverPool::coverOf(Node* tile) { return tile ? static_cast<Node*>(tile->getUserData()) : nullptr; }

void CoverPool::giveBack(Node* cover) {
    if (!cover) return;
    // Clears the tile's side while the cover still knows its tile; otherwise coverOf would go on
    // answering a cover that is back in the pool.
    if (auto* tile = static_cast<Node*>(cover->getUserData())) tile->setUserData(nullptr);
    cover->setUserData(nullptr);
    cover->setVisible(false);
    cover->stopAllActions();
    pool.giveBack(static_cast<Sprite*>(cover));
}

void CoverPool::fitToTile(Sprite* cover, const Size& tile) {
    const Size content = cover->getContentSize();
    // A picture without a size would divide by zero, so the cover keeps its scale.
    if (content.width > 0 && content.height > 0) cover->setScale(tile.width / content.width, tile.height / content.height);
}

ParticleSystem* CoverPool::makeBurst(Node* parent, const char* plist, float scale, int z) {
    ParticleSystem* burst = ParticleSystem::create(plist);
    if (!burst) return nullptr;
    burst->setScale(scale);
    burst->setVisible(false);
    burst->stopSystem();
    parent->addChild(burst, z);
    return burst;
}

void CoverPool::fireBurst(ParticleSystem* burst, const Vec2& where) {
    if (!burst) return;
    burst->setPosition(where);
    burst->resetSystem();
    burst->setVisible(true);
}

void CoverPool::showCentre(Sprite* sprite, const std::string& picture, const Size& tile) {
    Texture* texture = Director::instance().getTextureCache().addImage(picture);
    if (!texture) return; // logged by the cache; the sprite keeps its looks
    const Size image = texture->getContentSize();
    sprite->setTexture(texture);
    // A 300 x 400 picture on a 160 x 284 tile is cut from (70, 58), leaving equal margins on
    // opposite sides.
    sprite->setTextureRect({0.5f * (image.width - tile.width), 0.5f * (image.height - tile.height), tile.width, tile.height});
}

void CoverPool::showBomb(Sprite* sprite, const Size& tile) {
    showCentre(sprite, kBombPicture, tile);
    sprite->setColor(kBombTint);
}
