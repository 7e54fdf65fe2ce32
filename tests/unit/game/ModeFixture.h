#pragma once
// A tile mode built by the factory and running in its own scene, with taps on its tiles as a finger gives them.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "GameOver.h"
#include "game/BaseGameLayer.h"
#include "game/GameLayer.h"
#include "scene/Sprite.h"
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
        board_ = layer;
        return layer;
    }
    /// Presses and lifts at a world point; answers whether the board claimed the touch.
    bool tapWorld(Vec2 world) {
        Touch* t = touchAt(world);
        const bool claimed = board_->onTouchBegan(t, nullptr);
        if (claimed) board_->onTouchEnded(t, nullptr);
        return claimed;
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
    GameOver* result() { return dynamic_cast<GameOver*>(board_->getChildByTag(board_->resultTag)); }
    std::string resultScoreText() {
        GameOver* screen = result();
        return screen && screen->scoreLabel ? *screen->scoreLabel->getDumpText() : std::string();
    }

    GameLayer* board_ = nullptr;
};

} // namespace eng::test
