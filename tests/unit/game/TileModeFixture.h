#pragma once
// A scrolling tile mode alone in a running scene, stepped frame by frame, with taps as single fingers through
// the touch road or as several fingers in one event.
#include <gtest/gtest.h>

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
        step();
        return layer;
    }
    /// A point on `tile`, by default a little below its centre: the doubled height of the tile above reaches
    /// down to the centre exactly.
    Vec2 at(Sprite* tile, float dx = 0, float dy = -0.2f) {
        Vec2 local = tile->getPosition() + Vec2{dx * board_->tileSize.width, dy * board_->tileSize.height};
        return board_->tileNode->convertToWorldSpace(local);
    }
    /// Several fingers landing in one event, then lifting in one event.
    void fingers(const std::vector<Vec2>& points) {
        EventTouch event = touchesAtOnce(points, 0);
        send(event, EventTouch::Phase::Began);
        send(event, EventTouch::Phase::Ended);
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
    /// The colour of a plain result background.
    Color3B resultColour() {
        GameOver* over = result();
        return over && over->background ? over->background->getColor() : Color3B{0, 0, 0};
    }
};

} // namespace eng::test
