#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "GameOver.h"
#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameAmazing.h"
#include "game/GameArcade.h"
#include "game/GameLightning.h"
#include "game/GameRush.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "game/GameMode.h"

using namespace eng;

class ScrollingBoard : public test::TileModeFixture {
protected:
    /// A fresh board of `mode` (a GameArcade: Arcade and its kin) in a scene of its own.
    GameArcade* make(GameMode mode, int subMode = 0) { return board = TileModeFixture::make<GameArcade>(mode, subMode); }
    /// The scroll node (the tile node's parent) height.
    float scrollY() { return board->tileNode->getParent()->getPositionY(); }
    float boardY(Sprite* tile) { return board->convert(tile->getPosition()).y; }

    GameArcade* board = nullptr;
};

TEST_F(ScrollingBoard, SpeedsPerModeAndGrid) {
    // The 540 x 960 frame gives a board 1365.3 high: 4 rows are 341 high (not scaled); 10 rows are 136.5 high,
    // so their speeds are scaled by 136.53 / (1136 / 10).
    const float f10 = (1365.333f / 10) / 113;
    struct Case {
        GameMode mode;
        int subMode;
        float start, max, acceleration;
    } cases[] = {
        {kModeArcade, 0, 15, 25, 0.005f},
        {kModeArcade, 1, 20, 30, 0.01f},
        {kModeReverse, 0, 10, 20, 0.0025f},
        {kModeLightning, 0, 15, 25, 0.005f},
        {kModeSpeed, 0, 15, FLT_MAX, 0.005f},
        {kModeAmazing, 0, 15, 25, 0.005f},
        {kModeAmazing, 1, 20, 25, 0.01f},
        {kModeAmazing, 2, 10, 25, 0.0025f},
        {kModeAmazing, 8, 10 * f10, 20 * f10, 0.0025f * f10},
    };
    for (const Case& c : cases) {
        make(c.mode, c.subMode);
        const std::string name = std::string(MODE_NAMES[c.mode]) + " " + std::to_string(c.subMode);
        EXPECT_NEAR(board->startSpeed, c.start, 1e-3) << name;
        EXPECT_NEAR(board->maxSpeed, c.max, c.max * 1e-6f) << name;
        EXPECT_NEAR(board->acceleration, c.acceleration, 1e-6) << name;
    }
    // A 7 x 7 board (tile 195 high) applies level 0 twice: start speed and acceleration scaled twice.
    make(kModeAmazing, 5);
    const float f7 = (1365.333f / 7) / (1136 / 7);
    EXPECT_NEAR(board->startSpeed, 15 * f7 * f7, 1e-3);
    EXPECT_NEAR(board->maxSpeed, 25 * f7, 1e-3);
}

TEST_F(ScrollingBoard, AmazingGridsFromTwoToTen) {
    for (int sub : {0, 8}) {
        make(kModeAmazing, sub);
        const int side = sub + 2;
        EXPECT_EQ(board->columns, side);
        EXPECT_EQ(board->rows, side);
        EXPECT_EQ(board->activeTiles.size(), static_cast<size_t>(side * side));
        EXPECT_NEAR(board->tileSize.width, 768.0f / side, 1e-3);
        int blacks = 0;
        for (Sprite* tile : board->activeTiles) blacks += tile->getTag() == kTileBlack;
        EXPECT_EQ(blacks, side - 1);
    }
}

TEST_F(ScrollingBoard, FirstTapStartsScrollingAndScoresWithTwoDigits) {
    make(kModeArcade);
    step(5);
    EXPECT_EQ(scrollY(), 0) << "the board waits for the first tap";
    ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
    EXPECT_EQ(board->scoreLabel->getString(), "01");
    EXPECT_EQ(board->activeTiles.size(), 16u) << "no step row: the board scrolls instead";
    step(3);
    // Exact per-frame numbers on 1/60 s steps: 15, then 15.005, then 15.01.
    EXPECT_FLOAT_EQ(scrollY(), -(15 + 15.005f + 15.01f));
    EXPECT_FLOAT_EQ(board->currentSpeed, 15.015f);
}

TEST_F(ScrollingBoard, OtherFrameRatesScrollTheSameDistanceInTime) {
    struct Case {
        float dt;
        int frames;
    } cases[] = {{1.0f / 60, 60}, {1.0f / 120, 120}, {1.0f / 144, 144}, {1.0f / 30, 30}};
    for (const Case& c : cases) {
        make(kModeArcade);
        ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
        board->pause(); // the test drives the steps
        for (int i = 0; i < c.frames; ++i) board->scroll(c.dt);
        // One second: 60 frames from 15 up by 0.005 a frame.
        EXPECT_NEAR(scrollY(), -(60 * 15 + 0.005f * 59 * 60 / 2), 0.6f) << c.frames;
        EXPECT_NEAR(board->currentSpeed, 15.3f, 1e-3) << c.frames;
    }
}

TEST_F(ScrollingBoard, DoubledHeightAlwaysCountsTheWiderBoxUpToTheSlackLimit) {
    make(kModeArcade);
    // Half a tile below the lowest black tile, on the yellow start row: inside the doubled height.
    Sprite* first = board->getTouchableTile(0);
    ASSERT_TRUE(tapWorld(at(first, 0, -0.45f)));
    EXPECT_EQ(board->score, 1);
    EXPECT_EQ(first->getTag(), kTileTapped);

    for (int limit = 0; limit <= 4; ++limit) {
        make(kModeArcade);
        ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
        for (int r = 0; r < 4; ++r) board->newRow(); // black tiles enough for every tap below
        board->slackCount = 0;
        board->slackLimit = limit;
        // `limit` taps just beside the next black tiles count; the one after is refused and, landing on the
        // white neighbour, ends the game.
        for (int k = 0; k <= limit; ++k) {
            Sprite* black = board->getTouchableTile(0);
            const int column = static_cast<int>(black->getPositionX() / board->tileSize.width);
            const int before = board->score;
            // A little low: clear of the doubled box of the black tile a row higher.
            EXPECT_TRUE(tapWorld(at(black, column < 3 ? 0.6f : -0.6f, -0.1f)));
            if (k < limit) {
                EXPECT_EQ(board->score, before + 1) << "limit " << limit << " tap " << k;
                EXPECT_FALSE(board->gameOver);
            } else {
                EXPECT_EQ(board->score, before) << "limit " << limit;
                EXPECT_TRUE(board->gameOver);
            }
        }
    }
}

TEST_F(ScrollingBoard, BlackTileTwoRowsUpIsAcceptedAndTheLowerOneIsMissedLater) {
    make(kModeArcade);
    Sprite* lowest = board->getTouchableTile(0);
    Sprite* higher = board->getTouchableTile(2);
    ASSERT_TRUE(tapWorld(at(higher, 0, 0.1f))); // a little high: clear of the doubled box of the tile below
    EXPECT_EQ(board->score, 1);
    EXPECT_EQ(higher->getTag(), kTileTapped);
    EXPECT_EQ(board->getTouchableTile(0), lowest);
    for (int i = 0; i < 300 && !board->gameOver; ++i) step(1);
    EXPECT_EQ(board->missedTiles, std::vector<Sprite*>{lowest});
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultColour(), (Color3B{153, 51, 250}));
}

TEST_F(ScrollingBoard, MissedRowEndsTheGameAsItsTopEdgeLeavesTheScreen) {
    make(kModeArcade);
    ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
    Sprite* untapped = board->getTouchableTile(0);
    const float h = board->tileSize.height;
    bool missed = false;
    for (int frame = 0; frame < 200 && !missed; ++frame) {
        const float topAfter = boardY(untapped) - board->currentSpeed + 0.5f * h;
        step(1);
        missed = !board->missedTiles.empty();
        EXPECT_EQ(missed, topAfter < 0) << "frame " << frame << ", top edge at " << topAfter;
        // The tapped row below it left the screen earlier without ending the game.
        if (!missed) {
            EXPECT_FALSE(board->gameOver);
        }
    }
    ASSERT_TRUE(missed);
    EXPECT_EQ(board->missedTiles.front(), untapped);
    step(20); // the blink and the pull-back, then the result screen
    EXPECT_TRUE(board->gameOver);
    ASSERT_NE(result(), nullptr);
    // Pulled back so the missed tile shows in the second row from the bottom.
    EXPECT_NEAR(boardY(untapped), 1.5f * h + 1, 1);
}

TEST_F(ScrollingBoard, EndColoursByModeAndWhiteTapsAreRed) {
    struct Case {
        GameMode mode;
        Color3B miss;
    } cases[] = {
        {kModeArcade, {153, 51, 250}}, {kModeReverse, {193, 40, 112}}, {kModeSpeed, {253, 150, 10}},
        {kModeLightning, {40, 155, 235}}, {kModeAmazing, {120, 0, 120}},
    };
    for (const Case& c : cases) {
        make(c.mode, 2);
        ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
        for (int i = 0; i < 600 && !result(); ++i) step(1);
        EXPECT_EQ(resultColour(), c.miss) << MODE_NAMES[c.mode];

        make(c.mode, 2);
        Sprite* black = board->getTouchableTile(0);
        const int column = static_cast<int>(black->getPositionX() / board->tileSize.width);
        // A little below the neighbour's centre: the doubled tap box of a black tile above reaches down to
        // the centre itself.
        ASSERT_TRUE(tapWorld(at(black, column < 2 ? 1.0f : -1.0f, -0.2f)));
        EXPECT_EQ(resultColour(), TILE_COLORS[3]) << MODE_NAMES[c.mode];
    }
}

TEST_F(ScrollingBoard, SpeedModeScoresZeroBeforeTheFirstTapAndHasNoCeiling) {
    make(kModeSpeed);
    EXPECT_EQ(board->scoreLabel->getString(), "0.000/s");
    Sprite* black = board->getTouchableTile(0);
    const int column = static_cast<int>(black->getPositionX() / board->tileSize.width);
    ASSERT_TRUE(tapWorld(at(black, column < 3 ? 1.0f : -1.0f, 0)));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->scoreLabel->getString(), "0.000");
    EXPECT_FALSE(KeyValueStore::instance().hasKey(bestScoreKey(kModeSpeed, 0))) << "a zero is not a best";

    // Far above any ceiling of the other modes, the speed still grows.
    struct Case {
        GameMode mode;
        float expected;
    } cases[] = {{kModeArcade, 25}, {kModeSpeed, 100.005f}};
    for (const Case& c : cases) {
        make(c.mode);
        ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
        board->currentSpeed = 100;
        step(1);
        EXPECT_FLOAT_EQ(board->currentSpeed, c.expected) << MODE_NAMES[c.mode];
    }
    step(2);
    // The display shows tiles per second: 100.015 x 3 x 60 / 341.33 (the tile count of the tap is overwritten).
    EXPECT_EQ(board->scoreLabel->getString(), "52.742/s");
    board->end(Color3B{253, 150, 10});
    EXPECT_EQ(result()->scoreLabel->getString(), "52.742");
}

TEST_F(ScrollingBoard, ReverseRowsMoveUpTheScreen) {
    make(kModeReverse);
    Sprite* first = board->getTouchableTile(0);
    const float startY = at(first, 0, 0).y;
    EXPECT_GT(startY, board->getContentSize().height / 2) << "the first black tile is near the top";
    ASSERT_TRUE(tapWorld(at(first, 0, 0)));
    Sprite* next = board->getTouchableTile(0);
    const Vec2 before = at(next, 0, 0);
    step(10);
    const Vec2 after = at(next, 0, 0);
    EXPECT_NEAR(after.y - before.y, 10 * 10 + 0.0025f * 45, 1e-2) << "up by the speed of each frame";
    EXPECT_NEAR(after.x, before.x, 1e-3);
    // New rows enter from below the screen.
    Sprite* newest = board->activeTiles.back();
    EXPECT_LT(at(newest, 0, 0).y, 0.5f * board->tileSize.height + 1);
}

TEST_F(ScrollingBoard, LightningDarkensEveryFiveSecondsAndClearsAtTheEnd) {
    make(kModeLightning);
    auto* lightning = static_cast<GameLightning*>(board);
    EXPECT_FALSE(lightning->overlay->isVisible());
    ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0), 0, 0)));
    board->pause(); // keep playing without scrolling: the overlay runs on its own
    step(60 * 3);
    EXPECT_LT(lightning->overlay->getOpacity(), 10);
    step(89); // dark a frame before the 1.5 s fade's end, when the flashes begin
    EXPECT_EQ(lightning->overlay->getOpacity(), 255);
    EXPECT_TRUE(lightning->overlay->isVisible());
    board->end(Color3B{40, 155, 235});
    step(60);
    EXPECT_FALSE(lightning->overlay->isVisible());
    EXPECT_EQ(lightning->overlay->getNumberOfRunningActions(), 0u);
}

TEST_F(ScrollingBoard, AutoplayKeepsUpAtTopSpeedAndLetsATilePassWhenAsked) {
    struct Case {
        GameMode mode;
        int subMode;
    } cases[] = {{kModeArcade, 1}, {kModeReverse, 0}, {kModeLightning, 0}, {kModeAmazing, 0}, {kModeAmazing, 8},
                 {kModeSpeed, 0}};
    for (const Case& c : cases) {
        const std::string name = std::string(MODE_NAMES[c.mode]) + " " + std::to_string(c.subMode);
        make(c.mode, c.subMode);
        board->acceleration = 0.2f; // reach the ceiling within seconds
        AutoPlayer player;
        AutoPlayer::setMissAfter(-1);
        int framesAtTop = 0;
        for (int frame = 0; frame < 1200 && framesAtTop < 300 && !board->gameOver; ++frame) {
            player.step();
            step(1);
            framesAtTop += board->currentSpeed >= std::min(board->maxSpeed, 60.0f);
        }
        EXPECT_FALSE(board->gameOver) << name;
        EXPECT_EQ(framesAtTop, 300) << name;
        EXPECT_GT(board->score, 10) << name;
        EXPECT_LE(board->activeTiles.size(), static_cast<size_t>(board->columns * (board->rows + 3))) << name;

        make(c.mode, c.subMode);
        AutoPlayer::setMissAfter(5);
        for (int frame = 0; frame < 1200 && !result(); ++frame) {
            player.step();
            step(1);
        }
        EXPECT_EQ(board->score, 5) << name;
        EXPECT_EQ(board->missedTiles.size(), 1u) << name;
        EXPECT_NE(result(), nullptr) << name;
    }
}
