#include "game/AutoPlayer.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Director.h"
#include "game/GameArcade.h"
#include "game/GameLayer.h"
#include "platform/PlatformHooks.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
GameLayer* findBoardBelow(Node* node) {
    if (auto* board = dynamic_cast<GameLayer*>(node)) return board;
    for (const auto& child : node->getChildren())
        if (GameLayer* board = findBoardBelow(child.get())) return board;
    return nullptr;
}

bool onScreen(Vec2 point) {
    const Size screen = Director::instance().getWinSize();
    return point.x >= 0 && point.x <= screen.width && point.y >= 0 && point.y <= screen.height;
}
} // namespace

GameLayer* AutoPlayer::findBoard() {
    Scene* scene = Director::instance().getRunningScene();
    return scene ? findBoardBelow(scene) : nullptr;
}

std::optional<Vec2> AutoPlayer::scrollingTap(GameLayer& board, Sprite& tile) const {
    // Board space: rows come down (or, on a turned board, the whole board is turned), y = 0 is the edge
    // they leave by.
    const float y = board.convert(tile.getPosition()).y;
    if (y > board.getContentSize().height * 0.5f) return std::nullopt;
    // A tile half gone: aim at its part still on screen (the doubled height accepts it).
    const float h = board.tileSize.height;
    Vec2 local = tile.getPosition();
    local.y += std::clamp(0.25f * h - y, 0.0f, 0.9f * h);
    const Vec2 point = board.tileNode->convertToWorldSpace(local);
    return onScreen(point) ? std::optional<Vec2>(point) : std::nullopt;
}

std::optional<Vec2> AutoPlayer::nextTap() {
    ++framesSinceTap_;
    GameLayer* board = findBoard();
    if (!board || board->gameOver) return std::nullopt;
    const int missAfter = launchOptions().autoplayMissAfter;
    if (missAfter >= 0 && board->score >= missAfter) return std::nullopt; // let the next one pass
    Sprite* tile = board->getTouchableTile(0);
    if (!tile || !tile->isVisible()) return std::nullopt;
    std::optional<Vec2> point;
    if (dynamic_cast<GameArcade*>(board) && board->started) {
        point = scrollingTap(*board, *tile); // paced by the board, not by the rhythm
    } else if (framesSinceTap_ >= tapInterval) {
        const Vec2 centre = tile->getParent()->convertToWorldSpace(tile->getPosition());
        if (onScreen(centre)) point = centre;
    }
    if (point) framesSinceTap_ = 0;
    return point;
}

void AutoPlayer::step() {
    if (pressed_) {
        input_.up(kFingerId, *pressed_, Clock::monotonic());
        pressed_.reset();
        return;
    }
    if (std::optional<Vec2> point = nextTap()) {
        input_.down(kFingerId, *point, Clock::monotonic());
        pressed_ = point;
    }
}
