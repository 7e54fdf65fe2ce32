#pragma once
// A scrolling tile mode alone in a running scene, stepped frame by frame, with taps as single fingers or as
// several fingers in one event.
#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <vector>

#include "ModeFixture.h"
#include "base/Director.h"
#include "game/AutoPlayer.h"
#include "game/GameArcade.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "scene/Sprite.h"

namespace eng::test {

class TileModeFixture : public ModeFixture {
protected:
    void TearDown() override {
        AutoPlayer::setMissAfter(-1);
        ModeFixture::TearDown();
    }
    /// A fresh board of `mode` in a scene of its own, one frame in (so its listeners are live).
    template <class T = GameArcade>
    T* make(GameMode mode, int subMode = 0) {
        T* layer = startMode<T>(mode, subMode);
        play(1);
        return layer;
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            Director::instance().stepLogic(1.0f / 60);
            AutoreleasePool::instance().drain();
        }
    }
    /// A point on `tile`, by default a little below its centre: the doubled height of the tile above reaches
    /// down to the centre exactly.
    Vec2 at(Sprite* tile, float dx = 0, float dy = -0.2f) {
        Vec2 local = tile->getPosition() + Vec2{dx * board_->tileSize.width, dy * board_->tileSize.height};
        return board_->tileNode->convertToWorldSpace(local);
    }
    /// One finger down and up through the dispatcher, as the platform delivers it.
    void tap(Vec2 world) { fingers({world}); }
    /// Several fingers landing in one event, then lifting in one event.
    void fingers(std::initializer_list<Vec2> points) {
        EventTouch event;
        int id = 0;
        for (Vec2 p : points) {
            Touch* t = new Touch();
            t->autorelease();
            t->setTouchInfo(id++, p, 0, true);
            event.touches.push_back(t);
        }
        event.phase = EventTouch::Phase::Began;
        Director::instance().getEventDispatcher().dispatchTouchEvent(&event);
        event.phase = EventTouch::Phase::Ended;
        Director::instance().getEventDispatcher().dispatchTouchEvent(&event);
    }
    /// The tiles of row `row` (0 = the oldest row on the board).
    /// (A view: valid until the board adds or recycles a row.)
    std::span<Sprite* const> row(int r) {
        const size_t columns = static_cast<size_t>(board_->columns);
        return std::span<Sprite* const>(board_->activeTiles).subspan(static_cast<size_t>(r) * columns, columns);
    }
    int rowCount() { return static_cast<int>(board_->activeTiles.size()) / board_->columns; }
    Sprite* firstWithTag(int r, int tag) {
        for (Sprite* tile : row(r))
            if (tile->getTag() == tag) return tile;
        return nullptr;
    }
    int resultCount() {
        int count = 0;
        for (const auto& child : board_->getChildren()) count += dynamic_cast<GameOver*>(child.get()) != nullptr;
        return count;
    }
    /// The colour of a plain result background.
    Color3B resultColour() {
        GameOver* over = result();
        return over && over->background ? over->background->getColor() : Color3B{0, 0, 0};
    }
};

} // namespace eng::test
