#include "game/AutoPlayer.h"

#include "base/Clock.h"
#include "base/Director.h"
#include "game/GameLayer.h"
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
} // namespace

GameLayer* AutoPlayer::findBoard() {
    Scene* scene = Director::instance().getRunningScene();
    return scene ? findBoardBelow(scene) : nullptr;
}

std::optional<Vec2> AutoPlayer::nextTap() {
    ++framesSinceTap_;
    GameLayer* board = findBoard();
    if (!board || board->gameOver || framesSinceTap_ < tapInterval) return std::nullopt;
    Sprite* tile = board->getTouchableTile(0);
    if (!tile || !tile->isVisible()) return std::nullopt;
    const Vec2 centre = tile->getParent()->convertToWorldSpace(tile->getPosition());
    const Size screen = Director::instance().getWinSize();
    if (centre.y < 0 || centre.y > screen.height || centre.x < 0 || centre.x > screen.width) return std::nullopt;
    framesSinceTap_ = 0;
    return centre;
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
