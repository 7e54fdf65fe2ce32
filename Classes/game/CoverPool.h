#pragma once
// Sprites laid over tiles (ice, bombs, surprise blocks): a layer inside the scroll node above the tiles, so
// covers move with them, a pool of the sprites, a two-way link between a cover and its tile through their
// user data, and the glue of the covered-row modes (placing a covered row, fitting, thawing, giving back).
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
/// The ice of Frozen and Storm and the burst of its breaking.
inline constexpr const char* kIcePicture = "IceBlock.png";
inline constexpr const char* kIceBurstFile = "bombParticleIce.plist";

class CoverPool {
public:
    /// Makes the layer (z 1 in `scrollNode`) and `madeAhead` hidden covers of `picture`.
    void build(eng::Node* scrollNode, std::string picture, int madeAhead);
    /// The ice layer: `build` with the ice picture and two covers made ahead; answers the burst of breaking
    /// ice, a child of `scrollNode` (null when its file is missing).
    eng::ParticleSystem* buildIce(eng::Node* scrollNode);
    /// The first free cover (shown again, opaque) or a new one, listed as active.
    eng::Sprite* take();
    /// take(), stretched over one tile of `tile` size.
    eng::Sprite* takeFitted(const eng::Size& tile);
    /// Places `cover` on `tile` and links the two.
    static void link(eng::Sprite* cover, eng::Node* tile);
    /// Lays `cover` on `tile` (linked) and gives the tile `tag`, the state the mode's touch rules read.
    static void cover(eng::Sprite* cover, eng::Sprite* tile, int tag);
    /// The cover linked to `tile`, or null.
    static eng::Node* coverOf(eng::Node* tile);
    /// Unlinks `cover` from its tile, hides it, stops its actions and puts it first among the free covers.
    void giveBack(eng::Node* cover);
    /// Hands the cover of `tile`, if it has one, to `recycle` (the mode's own recycle operation): a tile
    /// leaving the board takes its cover with it.
    template <class Recycle>
    static void giveBackCoverOf(eng::Node* tile, Recycle&& recycle) {
        if (eng::Node* cover = coverOf(tile)) recycle(cover);
    }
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

    // Covered rows: every few rows a row whose black tile (or every tile) lies under a cover.
    /// Counts one more row since the last covered one. Once `nextInterval` rows are counted the count starts
    /// again, the next interval is drawn from [shortest, longest) and the answer is true: this row is covered.
    static bool coveredRowDue(int& rowsSince, int& nextInterval, int shortest, int longest);
    /// A new row of `board` above its last one, white but for the tile at `column`, which is returned for the
    /// caller to dress (a cover, a slider); a column of -1 gives a white row and null (the caller dresses the
    /// row's tiles, the last `columns` of the board's activeTiles).
    static eng::Sprite* placeRowAroundTile(GameLayer& board, int column);
    /// A row of `board` whose tile at the next black column is coloured as a black tile, covered by `take()`
    /// (which answers a cover fitted to the tile) and tagged `tag`; answers that tile.
    template <class Take>
    static eng::Sprite* placeCoveredRow(GameLayer& board, Take&& take, int tag) {
        eng::Sprite* tile = placeRowAroundTile(board, board.getBlackTileIndex());
        link(take(), tile);
        tile->setColor(board.getTileColor(kTileBlack));
        tile->setTag(tag);
        return tile;
    }

    /// Whether `tile` lies under ice.
    static bool isFrozen(const eng::Node* tile) { return tile && tile->getTag() == kTileFrozen; }
    /// A tap on a frozen `tile` breaks its ice and answers true (see thaw); any other tile is left alone.
    template <class Recycle>
    static bool thawIfFrozen(eng::Sprite* tile, eng::ParticleSystem* burst, eng::Vec2 scale, Recycle&& recycle) {
        if (!isFrozen(tile)) return false;
        thaw(tile, burst, scale, recycle);
        return true;
    }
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
