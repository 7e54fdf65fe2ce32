// HeartBeat and Candle: penalties that cost life or light instead of the game.
#include <gtest/gtest.h>

#include <string>

#include "TileModeFixture.h"
#include "game/GameCandle.h"
#include "game/GameHeartbeat.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"
#include "game/GameMode.h"

using namespace eng;

// Adds helpers that drive the fixture's board by rows and frames, so that a test can cause one
// penalty at a time.
class ForgivingBoard : public test::TileModeFixture {
protected:
    std::string scoreText() { return *board_->scoreLabel->getDumpText(); }
    /// A wrong tap: a white tile of the lowest live row (a new row on top when every black tile is taken).
    void tapWhite() {
        while (activeRow() < 0) board_->newRow();
        tap(at(firstWithTag(activeRow(), kTileWhite)));
    }
    // Scans from row 0 upwards and returns the first row that still holds a black tile. The answer
    // is -1 when there is none, and tapWhite() then adds rows until one turns up.
    int activeRow() {
        for (int r = 0; r < rowCount(); ++r)
            if (firstWithTag(r, kTileBlack)) return r;
        return -1;
    }
    /// Starts the board and plays until one black tile has left the screen (and been reported).
    void letOneTilePass() {
        // The cast is unchecked, so the helper may only be used with boards that derive from
        // GameArcade. The count taken here keeps earlier misses from ending the loop at once.
        const size_t missed = static_cast<GameArcade*>(board_)->missedTiles.size();
        // The cap of 600 frames ends the loop even if no tile is ever missed, so callers have to
        // check the outcome themselves.
        for (int frame = 0; frame < 600 && static_cast<GameArcade*>(board_)->missedTiles.size() == missed &&
                            !board_->gameOver;
             ++frame)
            step(1);
    }
};

TEST_F(ForgivingBoard, HeartbeatLivesOnPenaltiesUntilLifeRunsOut) {
    struct Case {
        const char* name;
        int tapsFirst;
        // A penalty costs five life: 15 goes to 10 and 5, and the third tap ends the game at 0.
        // From 25, four penalties go on and the fifth ends it.
        int penaltiesThatGoOn;
    } cases[] = {{"life 15", 0, 2}, {"ten taps first: life 25", 10, 4}};
    for (const Case& c : cases) {
        auto* b = make<GameHeartbeat>(kModeHeartBeat);
        EXPECT_EQ(scoreText(), "15") << c.name;
        // No frames run between these taps, so the touchable tiles can run out and rows are added
        // by hand. Each correct tap gives one life.
        for (int i = 0; i < c.tapsFirst; ++i) {
            while (!b->getTouchableTile(0)) b->newRow();
            tap(at(b->getTouchableTile(0)));
        }
        EXPECT_EQ(b->life, 15 + c.tapsFirst) << c.name;
        for (int i = 0; i < c.penaltiesThatGoOn; ++i) {
            tapWhite();
            ASSERT_FALSE(b->gameOver) << c.name << " penalty " << i + 1;
            EXPECT_EQ(scoreText(), std::to_string(b->life)) << c.name;
        }
        tapWhite();
        EXPECT_TRUE(b->gameOver) << c.name;
        EXPECT_EQ(scoreText(), "0") << c.name;
        ASSERT_NE(result(), nullptr) << c.name;
        EXPECT_EQ(resultCount(), 1) << c.name;
        // The result shows 21 points a tile, so ten taps give 210 and no taps give 0.
        EXPECT_EQ(*result()->scoreLabel->getDumpText(), std::to_string(21 * c.tapsFirst)) << c.name;
    }
}

TEST_F(ForgivingBoard, HeartbeatGoesOnPastAMissedTileAndReportsItOnce) {
    auto* b = make<GameHeartbeat>(kModeHeartBeat);
    tap(at(b->getTouchableTile(0))); // life 16
    letOneTilePass();
    ASSERT_EQ(b->missedTiles.size(), 1u);
    EXPECT_EQ(b->life, 11);
    EXPECT_FALSE(b->gameOver);
    const float y = b->tileNode->getParent()->getPositionY();
    step(10);
    EXPECT_LT(b->tileNode->getParent()->getPositionY(), y) << "no pull-back: the board keeps scrolling";
    EXPECT_EQ(b->life, 11) << "the same tile is not reported again";
    // 40 tiles give 840.
    b->score = 40;
    // Five life is exactly one penalty, so the next wrong tap brings up the result for the 40
    // tiles set above.
    b->life = 5;
    tapWhite();
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(*result()->scoreLabel->getDumpText(), "840");
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeHeartBeat, 0), 0), 840);
}

TEST_F(ForgivingBoard, CandleDarkensPerPenaltyAndEndsOnTheFifteenth) {
    auto* b = make<GameCandle>(kModeCandle);
    EXPECT_FALSE(b->scoreLabel->isVisible());
    EXPECT_FALSE(b->scoreBackground->isVisible());
    for (int i = 1; i <= 14; ++i) {
        tapWhite();
        ASSERT_FALSE(b->gameOver) << "penalty " << i;
        if (i == 7) {
            // Each penalty darkens by 0.07, so seven make 0.49. Of 255 that is 124.95, cut down to
            // 124.
            EXPECT_EQ(b->darknessOverlay->getOpacity(), 124); // 0.49 of 255: about half dark
            EXPECT_NEAR(b->candle->getScaleX(), 0.51f, 1e-4);
        }
    }
    // Fourteen penalties make 0.98, which leaves 0.02 of the candle and room for just one more.
    EXPECT_NEAR(b->candle->getScaleX(), 0.02f, 1e-4);
    // A correct tap gives a score of 1, so the result and the stored best below can be told from
    // an empty game.
    tap(at(b->getTouchableTile(0)));
    tapWhite();
    ASSERT_TRUE(b->gameOver);
    EXPECT_EQ(b->darknessOverlay->getOpacity(), 0) << "the overlay lies above the result screen";
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->background->getChildren().front()->getColor(), (Color3B{174, 63, 65}));
    EXPECT_EQ(*result()->scoreLabel->getDumpText(), "1");
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeCandle, 0), 0), 1);
    EXPECT_FALSE(b->scoreLabel->isVisible()) << "the tile count is never shown during play";
}

TEST_F(ForgivingBoard, CandleEndedByAMissKeepsTheCandleAndTheOverlayInRange) {
    auto* b = make<GameCandle>(kModeCandle);
    for (int i = 0; i < 14; ++i) tapWhite();
    tap(at(b->getTouchableTile(0)));
    letOneTilePass(); // the fifteenth penalty: 1.05, and the end adds the step again
    ASSERT_TRUE(b->gameOver);
    EXPECT_GT(b->darkness, 1.0f);
    // Darkness itself may pass 1, but the scale has to stop at 0: 1 - 1.05 would be negative, and
    // a negative scale draws the candle flipped.
    EXPECT_EQ(b->candle->getScaleX(), 0.0f) << "not mirrored";
    b->reload();
    EXPECT_EQ(b->candle->getScaleX(), 1.0f);
    EXPECT_EQ(b->darknessOverlay->getOpacity(), 0);
}
