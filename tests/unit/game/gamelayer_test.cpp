/*
 * Plays a plain four-column board through touches and frame steps and checks its rows, scoring,
 * scrolling and end of game. SetUp() puts the board into a running scene; a test then picks a tile
 * from activeTiles or getTouchableTile(), turns it into a world point with at() and sends it
 * through tapWorld(), whose result tells whether the touch was taken. activeTiles is a flat list
 * with the bottom row first, so a tile sits at row * columns + column. A tap changes the score at
 * once, but the old row leaves only after frames have run, so the order of taps and runFrames()
 * matters. Other tests call single board methods directly.
 */
#include <gtest/gtest.h>

#include "GameOver.h"
#include "ModeFixture.h"
#include "game/GameLayer.h"
#include "scene/Sprite.h"
#include "scene/ProgressTimer.h"
#include "text/Label.h"

using namespace eng;

namespace {

/// A board that counts complete() calls.
class CountingBoard : public GameLayer {
public:
    CountingBoard() : GameLayer(0) {}
    // Replaces the board's own complete(), so a call leaves nothing behind but the count.
    void complete() override { ++completeCalls; }
    int completeCalls = 0;
};

} // namespace

class TileBoard : public test::ModeFixture {
protected:
    void SetUp() override {
        ModeFixture::SetUp();
        board = GameLayer::create(static_cast<GameMode>(40), 0); // the plain stepping board
        scene = Scene::create();
        scene->addChild(board);
        Director::instance().runWithScene(scene);
        step(1, 0); // the scene is running: the board's listeners hear touches
        board_ = board;
    }
    /// World point of a tile's centre, shifted by fractions of a tile.
    Vec2 at(Sprite* tile, float dx = 0, float dy = 0) {
        // Offsets are fractions of a tile, so they hold for any tile size: with 192 wide tiles, a
        // dx of 0.6 moves the point 115.2 units to the right.
        Vec2 local = tile->getPosition() + Vec2{dx * board->tileSize.width, dy * board->tileSize.height};
        return board->tileNode->convertToWorldSpace(local);
    }
    // Returns the leftmost white tile, or null for a row without one, such as the start row.
    // Callers hand the result straight to at(), which dereferences it.
    Sprite* whiteOfRow(int row) {
        for (int i = 0; i < board->columns; ++i) {
            Sprite* tile = board->activeTiles[row * board->columns + i];
            if (tile->getTag() == kTileWhite) return tile;
        }
        return nullptr;
    }
    GameLayer* board = nullptr;
    Scene* scene = nullptr;
};

TEST_F(TileBoard, ReloadBuildsStartRowAndThreeRowsWithOneBlackEach) {
    // Four rows of four: indices 0 to 3 are the start row and the first playable row begins at 4.
    ASSERT_EQ(board->activeTiles.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(board->activeTiles[i]->getTag(), kTileStart);
        EXPECT_EQ(board->activeTiles[i]->getColor(), TILE_COLORS[2]);
    }
    for (int row = 1; row < 4; ++row) {
        int blacks = 0;
        // The comparison binds tighter than +=, so each black tile adds 1.
        for (int i = 0; i < 4; ++i) blacks += board->activeTiles[row * 4 + i]->getTag() == kTileBlack;
        EXPECT_EQ(blacks, 1) << "row " << row;
    }
    EXPECT_TRUE(board->startLabel->isVisible());
    EXPECT_EQ(board->startLabel->getPosition(), board->getTouchableTile(0)->getPosition());
    EXPECT_NEAR(board->tileSize.width, 192, 1e-3);
}

TEST_F(TileBoard, CorrectTapScoresScrollsAndRecyclesARow) {
    Sprite* black = board->getTouchableTile(0);
    ASSERT_TRUE(tapWorld(at(black)));
    EXPECT_EQ(board->score, 1);
    EXPECT_TRUE(board->started);
    EXPECT_FALSE(board->startLabel->isVisible());
    EXPECT_EQ(board->activeTiles.size(), 20u); // a new row shows above while the board moves
    runFrames(20);
    EXPECT_EQ(board->activeTiles.size(), 16u);
    EXPECT_EQ(board->activeTiles[0]->getTag(), kTilePassed); // the tapped row is now the bottom one
}

TEST_F(TileBoard, WhiteTapOfTheActiveRowEndsTheGameInRed) {
    Sprite* white = whiteOfRow(1);
    ASSERT_TRUE(tapWorld(at(white)));
    EXPECT_TRUE(board->gameOver);
    // The cast gives null both when no child has the tag and when the child is of another class,
    // so the assertion below covers both.
    auto* result = dynamic_cast<GameOver*>(board->getChildByTag(board->resultTag));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getLocalZOrder(), 2);
    EXPECT_EQ(result->background->getColor(), TILE_COLORS[3]);
    EXPECT_FALSE(tapWorld(at(board->getTouchableTile(0)))); // touches refused once over
}

TEST_F(TileBoard, WhiteTapOfAHigherRowIsIgnored) {
    EXPECT_FALSE(tapWorld(at(whiteOfRow(2))));
    EXPECT_FALSE(board->gameOver);
}

TEST_F(TileBoard, TapHalfATileBelowTheBlackTileCounts) {
    Sprite* black = board->getTouchableTile(0);
    ASSERT_TRUE(tapWorld(at(black, 0, -0.45f))); // the upper half of the yellow tile underneath
    EXPECT_EQ(board->score, 1);
}

TEST_F(TileBoard, TapOnAnyOtherPartOfTheStartRowIsIgnored) {
    Sprite* black = board->getTouchableTile(0);
    // Picks a start tile that is not under the black one: column 3 when the black tile is in
    // column 0 (index 4), otherwise column 0. Directly below the black tile a tap could count as a
    // hit.
    Sprite* start = board->activeTiles[(black == board->activeTiles[4]) ? 3 : 0];
    EXPECT_FALSE(tapWorld(at(start, 0, -0.3f)));
    EXPECT_EQ(board->score, 0);
    EXPECT_FALSE(board->gameOver);
}

TEST_F(TileBoard, NearMissesBesideTheBlackTileCountOnlyUpToTheLimit) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        Sprite* black = board->getTouchableTile(0);
        // A tile's centre lies at (column + 0.5) widths, so the division cut to an int gives the
        // column.
        const int column = static_cast<int>(black->getPositionX() / board->tileSize.width);
        // The wider touch area reaches 0.75 of a width to each side and the tile itself 0.5, so
        // 0.6 falls between them. The last column goes left to stay on the board.
        const float side = column < 3 ? 0.6f : -0.6f; // inside the 1.5 x width, outside the tile
        const int before = board->score;
        // Limit and count are read before the tap, because the tap itself changes the count and
        // the expectation rests on the old values.
        const int limit = board->slackLimit;
        const int count = board->slackCount;
        const bool claimed = tapWorld(at(black, side, 0));
        // This near miss would be number count + 1. Past the limit it must not score, and the
        // count starts again from 0.
        if (count + 1 > limit) {
            EXPECT_EQ(board->score, before) << "a near miss past the limit must be refused";
            EXPECT_EQ(board->slackCount, 0);
        } else {
            EXPECT_TRUE(claimed);
            EXPECT_EQ(board->score, before + 1);
        }
        // A refused near miss lands on a neighbouring tile and can end the game, after which the
        // board takes no more touches.
        if (board->gameOver) break;
        runFrames(10);
    }
}

TEST_F(TileBoard, WithNoTouchableTileAnyTapCallsComplete) {
    // Set up by hand because the factory does not know this class. reload() has to come before the
    // loop below, which needs tiles to retag.
    auto* counting = new CountingBoard();
    counting->init();
    counting->reload();
    counting->autorelease();
    scene->addChild(counting);
    for (Sprite* tile : counting->activeTiles)
        if (tile->getTag() == kTileBlack) tile->setTag(kTilePassed);
    // Calls the handler directly instead of going through the dispatcher, since the fixture's own
    // board is in the same scene and listens too.
    EXPECT_TRUE(counting->onTouchBegan(touchAt({10, 10}), nullptr));
    EXPECT_EQ(counting->completeCalls, 1);
}

TEST_F(TileBoard, SelectedColorsPaintTheBlackTiles) {
    // Colours are stored as decimal RGB numbers: 16711680 is 0xFF0000, red, and 255 is 0x0000FF,
    // blue. They are written before the board is created, so its first rows use them too.
    KeyValueStore::instance().setStringForKey("SelectedColorKey", "16711680,255");
    GameLayer* themed = GameLayer::create(kModeArcade, 0);
    // Forty more rows give both colours ample chances to turn up.
    for (int i = 0; i < 40; ++i) themed->newRow();
    bool sawRed = false, sawBlue = false;
    for (Sprite* tile : themed->activeTiles) {
        if (tile->getTag() == kTileStart) {
            EXPECT_EQ(tile->getColor(), TILE_COLORS[2]);
        }
        if (tile->getTag() != kTileBlack) continue;
        const Color3B c = tile->getColor();
        EXPECT_TRUE(c == Color3B(255, 0, 0) || c == Color3B(0, 0, 255));
        sawRed |= c == Color3B(255, 0, 0);
        sawBlue |= c == Color3B(0, 0, 255);
    }
    EXPECT_TRUE(sawRed && sawBlue);
}

TEST_F(TileBoard, EverySixthRowDiffersFromThePreviousForcedRow) {
    board->reset();
    for (int trial = 0; trial < 200; ++trial) {
        int forced = -1;
        // Puts the row count and the last column back, so that every trial has its forced rows at
        // 6, 12 and 18. Row 6 has nothing to compare with, which leaves two comparisons a trial.
        board->repeatCount = 0;
        board->lastBlackIndex = -1;
        for (int row = 1; row <= 18; ++row) {
            const int column = board->getBlackTileIndex();
            if (row % 6 == 0) {
                if (forced >= 0) {
                    EXPECT_NE(column, forced);
                }
                forced = column;
            }
        }
    }
}

TEST_F(TileBoard, QuickTapsDrawExtraSpritesOnlyBeyondThreeScrollsInFlight) {
    const size_t pool = board->tileNode->getChildrenCount();
    // 28 sprites are seven rows of four: the 16 on the board and one extra row for each of three
    // scrolls. A fourth tap before any frame runs needs 32.
    EXPECT_EQ(pool, 28u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0))));
    EXPECT_EQ(board->tileNode->getChildrenCount(), pool);
    ASSERT_TRUE(tapWorld(at(board->getTouchableTile(0))));
    EXPECT_GT(board->tileNode->getChildrenCount(), pool);
    runFrames(30);
    EXPECT_EQ(board->activeTiles.size(), 16u);
}

TEST_F(TileBoard, ScoreLabelStartsAtDoubleZero) {
    EXPECT_EQ(*board->scoreLabel->getDumpText(), "00");
    EXPECT_TRUE(board->scoreLabel->isVisible());
}

TEST(TileBoardText, TheBoardsTimeTextIsTheResultsOne) {
    // The modes' labels and the result screen print one format; the board's form keeps one shared buffer.
    const char* first = GameLayer::timeToCStr(75.5f);
    EXPECT_STREQ(first, "01:15.50");
    // Compares the pointers, not the text: the second call writes into the same buffer, so the
    // first result has changed too. Copy the text if it must outlive another call.
    EXPECT_EQ(GameLayer::timeToCStr(5.25f), first);
    EXPECT_STREQ(first, "5.250");
}

TEST_F(TileBoard, ProgressColoursRunFromRedThroughYellowToGreen) {
    struct Case {
        float fraction;
        Color3B colour;
    } cases[] = {{0.25f, {255, 127, 0}}, {0.75f, {127, 255, 0}}, {1.0f, {0, 255, 0}}, {0, {255, 0, 0}}};
    for (const Case& c : cases) {
        board->progress(c.fraction);
        EXPECT_EQ(board->progressBar->getSprite()->getColor(), c.colour) << c.fraction;
    }
}

TEST_F(TileBoard, TileMoveCarriesBlackToAnotherColumnOfTheRow) {
    const int row = 1;
    int before = -1;
    for (int i = 0; i < 4; ++i)
        if (board->activeTiles[row * 4 + i]->getTag() == kTileBlack) before = i;
    // Saved before the move, because the old column turns white at once.
    const Color3B black = board->activeTiles[row * 4 + before]->getColor();
    board->tileMove(row);
    int after = -1;
    for (int i = 0; i < 4; ++i)
        if (board->activeTiles[row * 4 + i]->getTag() == kTileBlack) after = i;
    ASSERT_GE(after, 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(board->activeTiles[row * 4 + before]->getColor(), TILE_COLORS[0]);
    // The tag moves at once, but the new column takes on the black tile's colour only over the
    // following frames.
    runFrames(40);
    EXPECT_EQ(board->activeTiles[row * 4 + after]->getColor(), black);
}
