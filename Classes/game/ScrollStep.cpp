#include "game/ScrollStep.h"

#include <algorithm>
#include <cstdio>

#include "game/AutoplayInput.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
/// The board-space coordinate along `axis` of the tile at `index` of activeTiles.
float boardCoordinate(GameLayer& board, size_t index, BoardAxis axis) {
    return along(board.convert(board.activeTiles[index]->getPosition()), axis);
}

void recycleLeavingRow(GameLayer& board, BoardAxis axis, std::vector<Sprite*>* missed) {
    const float extent = board.tileExtent(axis);
    std::vector<Sprite*>& tiles = board.activeTiles;
    if (tiles.empty() || boardCoordinate(board, 0, axis) + 2.5f * extent >= 0) return;
    for (int i = 0; i < board.columns && !tiles.empty(); ++i) {
        Sprite* tile = tiles.front();
        if (missed) std::erase(*missed, tile);
        board.recycleTile(tile);
    }
}

void checkMissedRow(GameLayer& board, BoardAxis axis, std::vector<Sprite*>* missed) {
    const std::vector<Sprite*>& tiles = board.activeTiles;
    if (tiles.empty()) return;
    const float extent = board.tileExtent(axis);
    const size_t columns = static_cast<size_t>(board.columns);
    size_t row = 0;
    if (boardCoordinate(board, 0, axis) + 1.5f * extent < 0) row = std::min(columns, tiles.size());
    if (row >= tiles.size() || boardCoordinate(board, row, axis) + 0.5f * extent >= 0) return;
    // The row has left the screen completely: its black tile, if still there, was missed.
    const size_t rowEnd = std::min(row + columns, tiles.size());
    for (size_t i = row; i < rowEnd; ++i) {
        Sprite* tile = tiles[i];
        if (!board.isTouchable(tile)) continue;
        if (!missed) {
            board.miss(tile);
        } else if (std::find(missed->begin(), missed->end(), tile) == missed->end()) {
            board.miss(tile);
            missed->push_back(tile);
        }
        return;
    }
}

void fillBoard(GameLayer& board, BoardAxis axis) {
    const Size size = board.getContentSize();
    const float length = along(Vec2(size.width, size.height), axis);
    const float tile = board.tileExtent(axis);
    const std::vector<Sprite*>& tiles = board.activeTiles;
    while (!tiles.empty() && boardCoordinate(board, tiles.size() - 1, axis) + 0.5f * tile < length) board.newRow();
}
} // namespace

namespace ScrollStep {

void advance(GameLayer& board, BoardAxis axis, float distance, std::vector<Sprite*>* missed) {
    Node* rows = board.scrollNode;
    if (axis == BoardAxis::Vertical) rows->setPositionY(rows->getPositionY() - distance);
    else rows->setPositionX(rows->getPositionX() - distance);
    recycleLeavingRow(board, axis, missed);
    checkMissedRow(board, axis, missed);
    fillBoard(board, axis);
}

std::optional<Vec2> autoplayPoint(GameLayer& board, Sprite& tile, const AutoplayInput& input) {
    if (!board.started) return board.rhythmPoint(tile, input); // the first tap
    // Board space: rows travel towards 0 along the axis (on a turned board the whole board is turned), the
    // edge they leave by.
    const BoardAxis axis = board.travelAxis();
    const float at = along(board.convert(tile.getPosition()), axis);
    const Size size = board.getContentSize();
    if (at > along(Vec2(size.width, size.height), axis) * 0.5f) return std::nullopt;
    // A tile half gone: aim at its part still on screen (the doubled extent accepts it).
    const float extent = board.tileExtent(axis);
    const Vec2 local = tile.getPosition() + alongAxis(axis, std::clamp(0.25f * extent - at, 0.0f, 0.9f * extent));
    const Vec2 point = board.tileNode->convertToWorldSpace(local);
    return AutoplayInput::onScreen(point) ? std::optional<Vec2>(point) : std::nullopt;
}

void showTwoDigitScore(GameLayer& board) {
    char text[16];
    snprintf(text, sizeof text, "%02d", board.score);
    board.setScore(text);
}

} // namespace ScrollStep
