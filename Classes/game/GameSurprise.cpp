/*
 * Adds rows of closed blocks to the endless board and keeps its own count of points. newRow()
 * picks between a plain row and a row of blocks, each block being a pooled cover linked to a tile
 * whose tag tells a surprise from a bomb. touch() reads that tag: a black tile adds a point, a
 * bomb ends the run, and a surprise goes to openSurprise() with a random draw. That one number
 * settles the bonus, the prize picture and the popup through bonusForDraw().
 */
#include "game/GameSurprise.h"

#include <algorithm>
#include <cstdlib>

#include "Helper/Share/CodeConvert.h"
#include "base/Director.h"
#include "math/Random.h"
#include "particles/ParticleSystem.h"
#include "render/TextureCache.h"

using namespace eng;

namespace {
constexpr const char* kClosedPicture = "sp2_2.png"; // a +2 prize, hidden under the surprise picture
constexpr const char* kOverlayPicture = "surprise.png";
constexpr const char* kSparkleFile = "surpriseParticle.plist";
constexpr int kOverlayTag = 1;
constexpr uint8_t kOverBombOpacity = 200; // the bomb shows faintly through

Texture* loadPicture(const char* name) { return Director::instance().getTextureCache().addImage(name); }
} // namespace

GameSurprise::GameSurprise(int subMode_) : GameArcade(subMode_) {}

GameSurprise::~GameSurprise() {
    TextureCache& cache = Director::instance().getTextureCache();
    for (int draw = 0; draw < kTotalWeight; ++draw) {
        prizePictures_[draw] = nullptr;
        // Draw 2 gives sp2_2.png, which is the closed picture as well, so this loop also takes
        // that one out of the cache.
        cache.removeTextureForKey(prizeName(draw));
    }
}

std::string GameSurprise::prizeName(int draw) {
    const BonusDraw d = bonusForDraw(draw);
    return kBonuses[d.bonus].prefix + std::to_string(d.picture) + ".png";
}

bool GameSurprise::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    // Loaded once: opening a block then only swaps textures.
    closedPicture_ = loadPicture(kClosedPicture);
    for (int draw = 0; draw < kTotalWeight; ++draw) prizePictures_[draw] = loadPicture(prizeName(draw).c_str());
    for (size_t i = 0; i < kBonuses.size(); ++i) popupPictures_[i] = loadPicture(kBonuses[i].popup);
    // A whole row of blocks at once: one row's worth made ahead.
    surprises.build(scrollNode, kClosedPicture, columns);
    // The overlays are made ahead too, so these covers need no new sprite when their row comes.
    // The pool has to be built first.
    for (Sprite* cover : surprises.pool.free) showOverlay(cover, 255);
    sparkle = CoverPool::makeBurst(scrollNode, kSparkleFile, 1, 10);
    return true;
}

void GameSurprise::reload() {
    GameArcade::reload();
    rowsSinceSurprise = 0;
    nextSurpriseInterval = drawCoverInterval(shortestInterval, longestInterval);
    points = 0;
}

void GameSurprise::reset() {
    GameArcade::reset();
    surprises.giveBackAll([this](Node* cover) { recycleSurprise(cover); });
}

// Treats the weights as adjoining ranges: with 8, 8, 4 and 3, draws 0-7 give +2, 8-15 give +5,
// 16-19 give +10 and 20-22 give +20. The offset inside a range is the picture number, so draw 17
// (first = 16) gives bonus 2, picture 1: sp10_1.png.
GameSurprise::BonusDraw GameSurprise::bonusForDraw(int draw) {
    int first = 0;
    for (size_t i = 0; i < kBonuses.size(); ++i) {
        if (draw < first + kBonuses[i].weight) return {static_cast<int>(i), draw - first};
        first += kBonuses[i].weight;
    }
    return {static_cast<int>(kBonuses.size()) - 1, kBonuses.back().weight - 1}; // out of range: the last
}

// Surprise rows ------------------------------------------------------------------------------------------------

void GameSurprise::newRow() {
    if (!CoverPool::coveredRowDue(rowsSinceSurprise, nextSurpriseInterval, shortestInterval, longestInterval)) {
        GameArcade::newRow();
        return;
    }
    buildSurpriseRow();
}

void GameSurprise::buildSurpriseRow() {
    // In NORMAL no column equals -1, so the whole row is made of surprise blocks.
    const int bombColumn = subMode == kSubModeBomb ? getBlackTileIndex() : -1;
    CoverPool::placeRowAroundTile(*this, -1);
    // The new row is read as the last `columns` entries of activeTiles, so nothing may be appended
    // in between.
    const size_t first = activeTiles.size() - static_cast<size_t>(columns);
    for (int column = 0; column < columns; ++column) {
        Sprite* tile = activeTiles[first + column];
        Sprite* cover = getFreeSurprise();
        CoverPool::cover(cover, tile, column == bombColumn ? kTileBomb : kTileSurprise);
        if (column != bombColumn) continue;
        CoverPool::showBomb(cover, tileSize);
        cover->setScale(1);
        // Has to follow setScale(): the overlay is sized against the cover's scale, and
        // getFreeSurprise() fitted it to an earlier one.
        showOverlay(cover, kOverBombOpacity);
    }
}

Sprite* GameSurprise::getFreeSurprise() {
    Sprite* cover = surprises.take();
    // A block used before may show a prize or a bomb: it closes again.
    if (closedPicture_) {
        cover->setTexture(closedPicture_.get());
        cover->setTextureRect({{0, 0}, closedPicture_->getContentSize()});
    }
    cover->setColor(Color3B::WHITE);
    CoverPool::fitToTile(cover, tileSize);
    showOverlay(cover, 255);
    return cover;
}

// As a child, the overlay is drawn at the cover's scale times its own, so the tile size is divided
// by both. For a 160-wide tile, a 320-wide image and a cover at 0.5 it gets 160 / 320 / 0.5 = 1. A
// zero size or scale skips the division and leaves the overlay's scale as it was.
void GameSurprise::showOverlay(Sprite* cover, uint8_t opacity) {
    auto* overlay = cover->getChildByTag<Sprite>(kOverlayTag);
    if (!overlay) {
        overlay = Sprite::create(kOverlayPicture);
        cover->addChild(overlay, 0, kOverlayTag);
    }
    const Size image = overlay->getContentSize();
    if (image.width > 0 && image.height > 0 && cover->getScaleX() != 0 && cover->getScaleY() != 0)
        overlay->setScale(tileSize.width / image.width / cover->getScaleX(),
                          tileSize.height / image.height / cover->getScaleY());
    const Size content = cover->getContentSize();
    overlay->setPosition(0.5f * content.width, 0.5f * content.height);
    overlay->setOpacity(opacity);
    overlay->setVisible(true);
}

void GameSurprise::recycleSurprise(Node* cover) {
    if (!cover) return;
    // Hidden, not removed: showOverlay() finds it again by its tag when the cover is reused.
    if (Node* overlay = cover->getChildByTag(kOverlayTag)) overlay->setVisible(false);
    surprises.giveBack(cover);
}

void GameSurprise::recycleTile(Node* tile) {
    // Done before the base class takes the tile, while the cover can still be reached through it.
    CoverPool::giveBackCoverOf(tile, [this](Node* cover) { recycleSurprise(cover); });
    GameArcade::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameSurprise::isTouchable(Node* tile) {
    if (!tile) return false;
    const int tag = tile->getTag();
    return tag == kTileSurprise || tag == kTileBomb || GameArcade::isTouchable(tile);
}

bool GameSurprise::widensTouchArea(const Sprite& tile) {
    // Only a black tile forgives a near miss: a tap just beside the bomb belongs to the block it landed in.
    return tile.getTag() != kTileSurprise && tile.getTag() != kTileBomb;
}

void GameSurprise::touch(Sprite* tile) {
    if (!tile) return;
    const int tag = tile->getTag();
    if (tag != kTileSurprise && tag != kTileBomb) {
        GameLayer::touch(tile);
        ++points;
        showPoints();
        return;
    }
    CoverPool::fireBurst(sparkle, tile->getPosition());
    if (Node* cover = CoverPool::coverOf(tile))
        if (Node* overlay = cover->getChildByTag(kOverlayTag)) overlay->setVisible(false);
    if (tag == kTileBomb) {
        end(TILE_COLORS[3]);
        return;
    }
    openSurprise(tile, static_cast<int>(Random::shared().below(kTotalWeight)));
}

// An unlisted tile or a draw out of range changes nothing. The points are added even when the
// prize picture or the cover is missing.
void GameSurprise::openSurprise(Sprite* tile, int draw) {
    const auto found = std::find(activeTiles.begin(), activeTiles.end(), tile);
    if (found == activeTiles.end() || draw < 0 || draw >= kTotalWeight) return;
    // One block a row: the others of the row go inert.
    const size_t first = static_cast<size_t>(found - activeTiles.begin()) / columns * columns;
    const size_t last = std::min(first + static_cast<size_t>(columns), activeTiles.size());
    // Rows are runs of `columns` tiles: with 4 columns, index 6 gives first = 6 / 4 * 4 = 4 and
    // last = 8. The opened tile is retagged too, so isTouchable() no longer takes it for a closed
    // block.
    for (size_t i = first; i < last; ++i) activeTiles[i]->setTag(kTileTapped);

    const BonusDraw won = bonusForDraw(draw);
    points += kBonuses[won.bonus].points;
    auto* cover = static_cast<Sprite*>(CoverPool::coverOf(tile));
    if (Texture* prize = prizePictures_[draw].get(); prize && cover) {
        cover->setTexture(prize);
        cover->setTextureRect({{0, 0}, prize->getContentSize()});
        CoverPool::fitToTile(cover, tileSize);
    }
    showPoints();
    popUpBonus(tile, won.bonus);
}

void GameSurprise::popUpBonus(Sprite* tile, int bonus) {
    Texture* picture = popupPictures_[bonus].get();
    if (!picture) return; // logged when it failed to load
    Sprite* popup = markers.take(picture);
    // The tile lies in its parent's space and the popup in this layer's, so the point goes through
    // world space.
    const Vec2 where = convertToNodeSpace(tile->getParent()->convertToWorldSpace(tile->getPosition()));
    popup->setPosition(where + Vec2{0, 0.5f * tileSize.height});
    markers.pop(popup, this, 3);
}

void GameSurprise::showPoints() {
    char text[CodeConvert::kTextCapacity];
    setScore(CodeConvert::intToString(text, points));
}

// Misses and ends ---------------------------------------------------------------------------------------------

void GameSurprise::miss(Sprite* tile) {
    // Only closed blocks stop here: in an opened row the tiles carry kTileTapped and go on to the
    // base class.
    if (tile && (tile->getTag() == kTileSurprise || tile->getTag() == kTileBomb)) return;
    GameArcade::miss(tile);
}

void GameSurprise::end(const Color3B& colour) { endWithColor(colour, points); }

// The bot ------------------------------------------------------------------------------------------------------

Sprite* GameSurprise::autoplayTarget() {
    // The first match wins, so the result rests on activeTiles running from the lowest row up. The
    // bomb passes isTouchable() and needs its own test.
    for (Sprite* tile : activeTiles) {
        if (!isTouchable(tile) || tile->getTag() == kTileBomb) continue;
        if (std::find(missedTiles.begin(), missedTiles.end(), tile) != missedTiles.end()) continue;
        if (tile->getTag() == kTileSurprise && convert(tile->getPosition()).y < 0) continue;
        return tile;
    }
    return nullptr;
}
