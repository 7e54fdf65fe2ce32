/*
 * Adds a recurring freeze to the endless board: once the timer passes kStormPeriod, black tiles
 * from the active row on may get an ice cover taken from a pool. A tap on a frozen tile is spent
 * on the thaw, and the tile needs another to be played. Covers go back to the pool on a thaw, when
 * their tile is recycled and on reset.
 */
#include "game/GameStorm.h"

#include <cstdlib>

#include "base/Director.h"
#include "math/Random.h"
#include "particles/ParticleSystem.h"
#include "render/TextureCache.h"

using namespace eng;

namespace {
constexpr const char* kStormFile = "strom_s.plist";
} // namespace

GameStorm::GameStorm() : GameArcade(0) { Director::instance().getTextureCache().addImage(kIcePicture); }

GameStorm::~GameStorm() { Director::instance().getTextureCache().removeTextureForKey(kIcePicture); }

bool GameStorm::init() {
    if (!GameArcade::init()) return false;
    iceBurst = covers.buildIce(scrollNode);
    storm = ParticleSystem::create(kStormFile);
    // Without the particle effect the mode still runs, just with no snow.
    if (storm) {
        const Size size = getContentSize();
        storm->setPosition(0.5f * size.width, 1.1f * size.height);
        addChild(storm, 1);
        // The snow falls behind the score plate, not over its digits.
        reorderChild(scoreBackground->getParent(), 1);
    }
    return true;
}

void GameStorm::reset() {
    GameArcade::reset();
    covers.giveBackAll([this](Node* cover) { recycleCover(cover); });
    stormTimer = 0;
}

Color3B GameStorm::getEndColor(Node*) { return {50, 150, 208}; }

// Ice ---------------------------------------------------------------------------------------------------------

void GameStorm::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    stormTimer += dt;
    if (stormTimer <= kStormPeriod) return;
    freeze();
    stormTimer = 0;
}

void GameStorm::freeze() {
    const int start = activeRowStart();
    if (start < 0) return;
    for (size_t i = static_cast<size_t>(start); i < activeTiles.size(); ++i) {
        Sprite* tile = activeTiles[i];
        // Only tiles still tagged black are considered, and each has one chance in two.
        if (tile->getTag() != kTileBlack || Random::shared().below(2) != 0) continue;
        CoverPool::cover(getFreeCover(), tile, kTileFrozen);
    }
}

Sprite* GameStorm::getFreeCover() { return covers.takeFitted(tileSize); }

void GameStorm::recycleCover(Node* cover) { covers.giveBack(cover); }

void GameStorm::recycleTile(Node* tile) {
    // The cover is taken off before the base class gets the tile back, so a reused tile does not
    // bring old ice along.
    CoverPool::giveBackCoverOf(tile, [this](Node* cover) { recycleCover(cover); });
    GameArcade::recycleTile(tile);
}

// Taps --------------------------------------------------------------------------------------------------------

bool GameStorm::isTouchable(Node* tile) { return CoverPool::isFrozen(tile) || GameArcade::isTouchable(tile); }

void GameStorm::touch(Sprite* tile) {
    if (CoverPool::thawIfFrozen(tile, iceBurst, tileScale, [this](Node* cover) { recycleCover(cover); })) return;
    GameArcade::touch(tile);
}
