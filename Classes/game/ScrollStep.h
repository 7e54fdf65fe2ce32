#pragma once
// The step of a board that moves on its own (down, up or sideways), as Arcade and its modes and UpDown run it:
// the rows move towards the edge they leave by, a row far past it goes back to the pool, a row that has left
// the screen with its black tile is a miss, and new rows fill the far end. Also the bot's aim and the score
// text of such a board.
#include <optional>
#include <vector>

#include "game/GameLayer.h"

namespace ScrollStep {

/// Moves `board`'s rows `distance` towards the leaving edge along `axis`, recycles the first row once it lies
/// 2.5 tiles past that edge, calls miss() on the touchable tile of the first row that has left the screen
/// completely and adds rows at the far end until the board is full. Rows lie in activeTiles from the one
/// nearest the leaving edge on; `missed`, when given, lists the tiles already handed to miss(), so that a row
/// is missed once (a recycled tile leaves the list).
void advance(GameLayer& board, BoardAxis axis, float distance, std::vector<eng::Sprite*>* missed);

/// Where the bot taps `tile` of `board` this frame, if now: before the first tap at the bot's rhythm; then the
/// tile as it comes down past the middle, as fast as the board needs.
std::optional<eng::Vec2> autoplayPoint(GameLayer& board, eng::Sprite& tile, const AutoplayInput& input);

/// Shows `board`'s score as the scrolling boards do: at least two digits.
void showTwoDigitScore(GameLayer& board);

} // namespace ScrollStep
