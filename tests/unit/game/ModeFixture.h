#pragma once
// A tile mode built by the factory and running in its own scene, with taps on its tiles through the touch road.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "GameOver.h"
#include "game/AutoPlayer.h"
#include "game/BaseGameLayer.h"
#include "game/GameLayer.h"
#include "game/GameMode.h"
#include "input/EventListener.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"

namespace eng::test {

class ModeFixture : public GameFixture {
protected:
    /// Builds `mode` through the factory and makes it the running scene.
    template <class T = GameLayer>
    T* startMode(GameMode mode, int subMode) {
        auto* layer = dynamic_cast<T*>(BaseGameLayer::create(mode, subMode));
        EXPECT_NE(layer, nullptr) << "mode " << mode << " is not the expected class";
        Scene* scene = Scene::create();
        if (layer) scene->addChild(layer);
        Director::instance().runWithScene(scene);
        step(1, 0); // the scene is running: the board's listeners hear touches
        board_ = layer;
        return layer;
    }
    /// A finger down and up at a world point through the touch road; answers whether the board's listener
    /// took the finger.
    bool tapWorld(Vec2 world) {
        const size_t before = board_->touchListener ? board_->touchListener->claimedTouches().size() : 0;
        down(0, world);
        const bool claimed = board_->touchListener && board_->touchListener->claimedTouches().size() > before;
        up(0, world);
        return claimed;
    }
    /// Frames with `player` acting before each, until the run is over or `frames` have passed.
    void playWithBot(AutoPlayer& player, int frames) {
        for (int i = 0; i < frames && !board_->gameOver; ++i) {
            player.step();
            step();
        }
    }
    Vec2 worldOf(Sprite* tile) { return tile->getParent()->convertToWorldSpace(tile->getPosition()); }
    /// Taps the lowest touchable tile; false when there is none.
    bool tapNext() {
        Sprite* tile = board_->getTouchableTile(0);
        return tile && tapWorld(worldOf(tile));
    }
    /// A white tile of the lowest row that holds a touchable tile.
    Sprite* whiteOfActiveRow() {
        Sprite* black = board_->getTouchableTile(0);
        for (Sprite* tile : board_->activeTiles)
            if (tile->getTag() == kTileWhite && tile->getPositionY() == black->getPositionY()) return tile;
        return nullptr;
    }
    /// The result screens on the board (a run shows exactly one).
    int resultCount() {
        int count = 0;
        for (const auto& child : board_->getChildren()) count += dynamic_cast<GameOver*>(child.get()) != nullptr;
        return count;
    }
    GameOver* result() { return dynamic_cast<GameOver*>(board_->getChildByTag(board_->resultTag)); }
    /// The run ended on exactly one result screen, which shows `score` and kept it as the best under the
    /// mode's key.
    void expectOneResultKeeping(int score) {
        ASSERT_NE(result(), nullptr) << "no result screen";
        EXPECT_EQ(resultCount(), 1);
        EXPECT_EQ(resultScoreText(), std::to_string(score));
        const std::string key = bestScoreKey(board_->mode, board_->subMode);
        EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(key, 0), score) << key;
    }
    std::string resultScoreText() {
        GameOver* screen = result();
        return screen && screen->scoreLabel ? *screen->scoreLabel->getDumpText() : std::string();
    }

    GameLayer* board_ = nullptr;
};

} // namespace eng::test
