#pragma once
// The rules and looks every tile board shares, whether it is a mode layer (GameLayer) or one of the two
// small boards of the two-player match: the forgiving hit test of a black tile, the pale tapped colour, the
// red flash of a wrong tile, the "Start" label and the palette of the colour theme.
#include <functional>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace eng {
class Action;
class Label;
class Node;
class Sprite;
} // namespace eng

/// Tile tags: a tile's state.
enum TileTag : int {
    kTileTapped = -1,
    kTilePassed = -2,
    kTileWhite = 0,
    kTileBlack = 1,
    kTileStart = 2,
    kTileBomb = 3,
};

namespace tiles {

/// A random whole number in [0, bound) from the shared random source (0 for a bound of 0 or less).
int randomBelow(int bound);

/// The column of a new row's black tile: any column for the first `runLength` calls since the last forced
/// change (`counter` counts them), then one other than `lastForced`, which that forced change records.
int nextBlackColumn(int columns, int runLength, int& counter, int& lastForced);

/// The drawn scale of a tile of `tileSize` that leaves one device pixel of gap to its neighbours.
eng::Vec2 gapScale(eng::Size tileSize);

/// Index of the first tile of the lowest row (a run of `columns` of `tiles`, lowest row first) holding a
/// tile that `touchable` accepts, or -1.
template <class Tile, class Touchable>
int firstRowHolding(const std::vector<Tile*>& tiles, int columns, Touchable&& touchable) {
    const int count = static_cast<int>(tiles.size());
    for (int start = 0; start < count; start += columns)
        for (int i = start; i < start + columns && i < count; ++i)
            if (touchable(tiles[i])) return start;
    return -1;
}

/// Tags every tile up to the end of the row of the first tapped tile as passed (a scroll step's first step).
void markTappedRowsPassed(std::vector<eng::Sprite*>& tiles, int columns);

/// The colour of a tapped tile: most of the way to white.
eng::Color3B paleOf(eng::Color3B colour);

/// Tints a wrongly tapped tile red, back and red again, twice.
void flashWrongTile(eng::Sprite* tile);

/// The black-tile colours chosen on the colour theme screen ("SelectedColorKey"); empty when none are.
std::vector<eng::Color3B> selectedColors();

/// The hidden, localised "Start" label fitted to a tile `tileWidth` wide.
eng::Label* makeStartLabel(float tileWidth);

/// A scroll step of a board: move down `distance` over `duration` (sine ease-out), then `then`. Steps
/// overlap when taps are quick, so they come from `pool`: a finished step has no target and runs again, and
/// steady play allocates nothing per tap.
eng::Action* idleScrollStep(std::vector<eng::RefPtr<eng::Action>>& pool, float duration, float distance,
                            const std::function<void()>& then);
/// The finish stretch's steps, pooled alike (a pool of their own each): the slide of one row without
/// anything after it, and a tile handed to `recycle` after `duration` (run on the tile itself, so that
/// recycling the tile stops it).
eng::Action* idleSlideStep(std::vector<eng::RefPtr<eng::Action>>& pool, float duration, float distance);
eng::Action* idleRecycleStep(std::vector<eng::RefPtr<eng::Action>>& pool, float duration,
                             const std::function<void(eng::Node*)>& recycle);

/// How far the forgiving hit box of a tile reaches: half a tile ahead and behind along the board's travel
/// (upright boards travel down, sideways ones left) and a quarter across it for near misses, or the tile's own
/// box (a surprise block).
enum class TapBox { Upright, Sideways, Exact };

/// The forgiving hit test of a black tile at `point` (its parent's space). The box reaches along the travel
/// as `box` says; a tap just beside it counts while the near-miss allowance lasts (`misses` in a row at most
/// `allowance`, drawn anew from 0..4 after a hit or once it is used up). On true the tile is still drawn
/// large for the caller to tap it; on false it is back at `restScale`.
bool acceptsTap(eng::Sprite* tile, eng::Vec2 point, eng::Vec2 restScale, int& misses, int& allowance,
                TapBox box = TapBox::Upright);

} // namespace tiles
