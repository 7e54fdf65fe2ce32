#pragma once
// Sprites laid over tiles (ice, bombs, surprise blocks): a layer inside the scroll node above the tiles, so
// covers move with them, a pool of the sprites, and a two-way link between a cover and its tile through their
// user data.
#include <string>

#include "game/GameLayer.h"
#include "game/Pool.h"
#include "scene/Sprite.h"

namespace eng {
class ParticleSystem;
} // namespace eng

/// A black tile under ice; a surprise block.
inline constexpr int kTileFrozen = 4;
inline constexpr int kTileSurprise = 6;

/// Rows between two covered rows: drawn in [shortest, longest).
int drawCoverInterval(int shortest, int longest);

/// The bomb of Crazy and of Surprise's BOMB rows: a picture larger than a tile, shown by its middle, tinted.
inline constexpr const char* kBombPicture = "sp_bomb.png";
inline constexpr eng::Color3B kBombTint{225, 0, 0};

class CoverPool {
public:
    /// Makes the layer (z 1 in `scrollNode`) and `madeAhead` hidden covers of `picture`.
    void build(eng::Node* scrollNode, std::string picture, int madeAhead);
    /// The first free cover (shown again, opaque) or a new one, listed as active.
    eng::Sprite* take();
    /// Places `cover` on `tile` and links the two.
    static void link(eng::Sprite* cover, eng::Node* tile);
    /// The cover linked to `tile`, or null.
    static eng::Node* coverOf(eng::Node* tile);
    /// Unlinks `cover` from its tile, hides it, stops its actions and puts it first among the free covers.
    void giveBack(eng::Node* cover);
    /// Hands every active cover to `recycle` (the mode's own recycle operation, which gives it back): a new
    /// board starts bare.
    template <class Recycle>
    void giveBackAll(Recycle&& recycle) {
        while (!pool.active.empty()) recycle(pool.active.back());
    }
    /// Stretches `cover` over one tile of `tile` size.
    static void fitToTile(eng::Sprite* cover, const eng::Size& tile);

    /// Shows on `sprite` the tile-sized rectangle at the centre of `picture` (a picture larger than a tile).
    static void showCentre(eng::Sprite* sprite, const std::string& picture, const eng::Size& tile);
    /// Makes `sprite` the bomb: the tile-sized middle of its picture, tinted.
    static void showBomb(eng::Sprite* sprite, const eng::Size& tile);
    /// A hidden, stopped particle burst of `plist` in `parent` at `z`; null (logged by the loader) when the
    /// file is missing.
    static eng::ParticleSystem* makeBurst(eng::Node* parent, const char* plist, float scale, int z);
    /// Moves `burst` (if any) to `where` and fires it again.
    static void fireBurst(eng::ParticleSystem* burst, const eng::Vec2& where);

    /// Breaks the ice on a frozen `tile`: the burst where it stands, its cover handed to `recycle`, the tile
    /// back to its own `scale` and a plain black tile (it needs a tap of its own to score).
    template <class Recycle>
    static void thaw(eng::Sprite* tile, eng::ParticleSystem* burst, eng::Vec2 scale, Recycle&& recycle) {
        fireBurst(burst, tile->getPosition());
        eng::Node* cover = coverOf(tile);
        if (!cover) return;
        recycle(cover);
        tile->stopAllActions();
        tile->setScale(scale.x, scale.y);
        tile->setTag(kTileBlack);
    }

    eng::Node* layer = nullptr;
    Pool<eng::Sprite> pool;

private:
    eng::Sprite* make();

    std::string picture_;
};
