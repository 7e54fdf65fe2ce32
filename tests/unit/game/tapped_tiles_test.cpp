// Every tile mode: a tile already tapped takes no further tap, neither as a score nor as a wrong tap.
#include <gtest/gtest.h>

#include "TileModeFixture.h"
#include "game/GameMode.h"

using namespace eng;

class TappedTiles : public test::TileModeFixture {};

TEST_F(TappedTiles, ASecondTapOnATappedTileDoesNothingInAnyTileMode) {
    int boards = 0;
    for (int m = 0; m < kModeCount; ++m) {
        const auto mode = static_cast<GameMode>(m);
        if (!dynamic_cast<GameLayer*>(BaseGameLayer::create(mode, 0))) continue; // not a tile board
        SCOPED_TRACE(modeInfo(mode).name);
        ++boards;
        GameLayer* b = make<GameLayer>(mode, 0);
        step(3 * 60); // past a banner that holds touches back
        Sprite* tile = b->getTouchableTile(0);
        ASSERT_NE(tile, nullptr);
        const Vec2 point = at(tile);
        tap(point);
        if (tile->getTag() != kTileTapped) continue; // a tile that takes several taps (ice) is not done yet
        const int score = b->score;
        tap(point);
        EXPECT_FALSE(b->gameOver);
        EXPECT_EQ(b->score, score);
        EXPECT_EQ(tile->getTag(), kTileTapped);
    }
    EXPECT_GT(boards, 20) << "the tile modes of the catalogue";
}
