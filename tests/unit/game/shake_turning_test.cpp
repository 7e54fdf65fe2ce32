// Shake and Turning: the shaking board whose black tiles jump at each shake, and the board that flips.
#include <gtest/gtest.h>

#include <string>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameShake.h"
#include "game/GameTurning.h"
#include "storage/KeyValueStore.h"

using namespace eng;

// Fixture for boards that shake or flip. The tests drive a board by hand with tap and step, or
// through playWithBot, and then read back which sprite carries the black tag in each row. A move
// to another column shows as a different sprite holding that tag, so most checks compare Sprite
// pointers.
class MovingBoard : public test::TileModeFixture {
protected:
    // Declaring this name hides the two-argument playWithBot of the base, hence the qualified
    // call.
    void playWithBot(int frames) { ModeFixture::playWithBot(bot_, frames); }
    /// The lowest row that still holds a black tile.
    int activeRow() {
        for (int r = 0; r < rowCount(); ++r)
            if (firstWithTag(r, kTileBlack)) return r;
        // Tests rely on -1 to tell that every black tile has been tapped.
        return -1;
    }
    // Keeps one entry per row, null where a row has no black tile, so that an index into the
    // result is a row number.
    std::vector<Sprite*> blacks() {
        std::vector<Sprite*> out;
        for (int r = 0; r < rowCount(); ++r) out.push_back(firstWithTag(r, kTileBlack));
        return out;
    }
    // Shared by the playWithBot calls of one test, so the bot carries its state from one stretch
    // of frames to the next.
    AutoPlayer bot_;
};

struct SpeedCase {
    GameMode mode;
    int subMode;
    // Columns and rows alike: these boards are square.
    int side;
    float start, max, acceleration; // before the screen scaling
    int scalings;                   // of the start speed and the acceleration: twice where two levels are set
};

TEST_F(MovingBoard, SpeedsAndBoardSizePerSubMode) {
    const SpeedCase cases[] = {
        {kModeShake, 0, 4, 15, 25, 0.005f, 2},   {kModeShake, 1, 4, 20, 25, 0.01f, 2},
        {kModeShake, 2, 6, 10, 25, 0.0025f, 2},  {kModeTurning, 0, 4, 15, 25, 0.005f, 1},
        {kModeTurning, 1, 4, 20, 30, 0.01f, 1},  {kModeTurning, 2, 6, 20, 30, 0.01f, 1},
    };
    for (const SpeedCase& c : cases) {
        auto* b = make<GameArcade>(c.mode, c.subMode);
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(std::string(modeInfo(c.mode).name) + " " + modeInfo(c.mode).subModes[c.subMode]);
        EXPECT_EQ(b->columns, c.side);
        EXPECT_EQ(b->rows, c.side);
        // Tiles shorter than 284 scale the speeds down (each time a level is set).
        const float f = b->tileSize.height < 284 ? b->tileSize.height / static_cast<float>(1136 / b->rows) : 1;
        // The integer division gives a reference height of 284 for 4 rows and 189 for 6. With 4
        // rows and tiles 142 high, f is 0.5; two scalings make g 0.25, so a start speed of 15
        // becomes 3.75 while a maximum of 25 becomes 12.5.
        const float g = c.scalings == 2 ? f * f : f;
        EXPECT_NEAR(b->startSpeed, c.start * g, 1e-3f);
        EXPECT_NEAR(b->maxSpeed, c.max * f, 1e-3f);
        // The accelerations go down to 0.0025, so the tolerance of the speeds would be too coarse
        // here.
        EXPECT_NEAR(b->acceleration, c.acceleration * g, 1e-6f);
    }
}

TEST_F(MovingBoard, SlightShakesEveryThreeSecondsAndKeepsTheBlackTilesInPlace) {
    auto* b = make<GameShake>(kModeShake, 0);
    playWithBot(30);
    ASSERT_TRUE(b->started);
    // Drops the time that ran while the bot started the board, so the 180 frames below are counted
    // from zero.
    b->shakeTimer = 0;
    playWithBot(180); // 3 s: not yet "more than three"
    ASSERT_FALSE(b->gameOver);
    EXPECT_EQ(b->tileNode->getNumberOfRunningActions(), 0u);
    const std::vector<Sprite*> before = blacks();
    playWithBot(2);
    EXPECT_LT(b->shakeTimer, 0.05f) << "the clock starts over";
    EXPECT_EQ(b->tileNode->getNumberOfRunningActions(), 1u) << "the tile node shakes";
    std::vector<Sprite*> after = blacks();
    // Rows may be added while the bot plays; only those present in the first snapshot are
    // compared.
    after.resize(before.size());
    EXPECT_EQ(after, before) << "no black tile moved";
    playWithBot(20);
    EXPECT_EQ(b->tileNode->getPosition(), Vec2(0, 0)) << "the shake gives its offset back";
}

// Calls shake() directly, so the result does not depend on the timer. With the tile of row 1
// tapped, the search for live rows begins at row 2, and row 1 must come through unchanged.
TEST_F(MovingBoard, StrongShakeMovesEveryUntappedBlackTileFromTheLowestLiveRowUp) {
    for (int sub : {1, 2}) {
        auto* b = make<GameShake>(kModeShake, sub);
        SCOPED_TRACE(sub);
        tap(at(firstWithTag(1, kTileBlack))); // tapped: stays put
        Sprite* tapped = firstWithTag(1, kTileTapped);
        ASSERT_NE(tapped, nullptr);
        const int lowest = activeRow();
        const std::vector<Sprite*> before = blacks();
        b->shake();
        for (int r = lowest; r < rowCount(); ++r) {
            Sprite* now = firstWithTag(r, kTileBlack);
            // Moving a tile must not lose it: each live row still has a black one.
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, before[r]) << "row " << r << " moved to another column";
        }
        EXPECT_EQ(firstWithTag(1, kTileTapped), tapped);
        EXPECT_EQ(firstWithTag(1, kTileBlack), nullptr);
    }
}

TEST_F(MovingBoard, StrongShakeWithNoBlackTileLeftMovesNothing) {
    auto* b = make<GameShake>(kModeShake, 1);
    // Row 0 is left out because it holds no black tile at the start, which the next assertion also
    // depends on.
    for (int r = 1; r < rowCount(); ++r) tap(at(firstWithTag(r, kTileBlack)));
    ASSERT_EQ(activeRow(), -1);
    b->shake();
    EXPECT_EQ(activeRow(), -1);
    EXPECT_FALSE(b->gameOver);
}

TEST_F(MovingBoard, AShakenTileTappedBeforeItsCopyLandsStaysPale) {
    auto* b = make<GameShake>(kModeShake, 1);
    b->shake();
    // The black tag is already on the destination tile when shake() returns; only the picture
    // follows later.
    Sprite* landed = firstWithTag(1, kTileBlack);
    tap(at(landed)); // touchable at once, while it still looks white
    // Long enough for the copy to land and for any late recolouring to show.
    step(40);
    EXPECT_EQ(landed->getTag(), kTileTapped);
    EXPECT_NE(landed->getColor(), TILE_COLORS[1]) << "not dark again when the copy lands";
}

TEST_F(MovingBoard, TurningIsUpsideDownBetweenFourAndEightSeconds) {
    auto* b = make<GameTurning>(kModeTurning, 0);
    playWithBot(30);
    ASSERT_TRUE(b->started);
    // Frames count from here: upright at 240 (4 s), upside down at 260, upright again at 505, a
    // little over 8 s.
    b->turnTimer = 0;
    playWithBot(240);
    EXPECT_EQ(b->boardRotation(), 0);
    // Two frames take the timer past four seconds, and 18 more let the flip finish.
    playWithBot(2 + 18);
    EXPECT_FLOAT_EQ(b->boardRotation(), 180);
    playWithBot(245);
    EXPECT_FLOAT_EQ(b->boardRotation(), 360) << "the turns add up: upright again";
    EXPECT_FALSE(b->gameOver);
    // A retry clears the accumulated angle instead of leaving the 360 degrees standing.
    b->reload();
    EXPECT_EQ(b->boardRotation(), 0);
}

TEST_F(MovingBoard, LaneKeysFollowTheScreensColumnsOnAnUpsideDownBoard) {
    struct Case {
        const char* name;
        GameMode mode;
        bool flipFirst; // started and turned before the key is pressed
    } cases[] = {{"Reverse", kModeReverse, false}, {"Turning flipped", kModeTurning, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = make<GameArcade>(c.mode, 0);
        if (c.flipFirst) {
            tap(at(firstWithTag(1, kTileBlack)));
            ASSERT_TRUE(b->started);
            // The cast holds because flipFirst is set only for the Turning case.
            static_cast<GameTurning*>(b)->flip();
            step(20);
            ASSERT_FLOAT_EQ(static_cast<GameTurning*>(b)->boardRotation(), 180);
        }
        Sprite* black = b->getTouchableTile(0);
        ASSERT_NE(black, nullptr);
        // The black tile's column counted from the left of the screen, as the player sees the board.
        const int row = activeRow();
        int screenColumn = 0;
        // World positions already include the rotation, so counting the tiles left of the black
        // one gives the column on screen. If one tile lies further left, the result is 1.
        for (Sprite* tile : this->row(row)) screenColumn += worldOf(tile).x < worldOf(black).x;
        const int score = b->score;
        const std::optional<Vec2> point = b->lanePoint(screenColumn);
        ASSERT_TRUE(point);
        EXPECT_EQ(*point, worldOf(black)) << "the key presses the black tile's own centre";
        tap(*point);
        EXPECT_EQ(b->score, score + 1);
        EXPECT_FALSE(b->gameOver);
    }
}

TEST_F(MovingBoard, ATapDuringAFlipIsIgnoredAndOneAfterItCounts) {
    auto* b = make<GameTurning>(kModeTurning, 0);
    tap(at(firstWithTag(1, kTileBlack)));
    ASSERT_TRUE(b->started);
    b->flip();
    // Five frames in, the flip is still under way; the 14 frames below bring it to 19, when it is
    // over.
    step(5);
    const int score = b->score;
    tap(at(b->getTouchableTile(0)));
    EXPECT_EQ(b->score, score) << "lost during the flip";
    EXPECT_FALSE(b->gameOver);
    step(14);
    ASSERT_FALSE(b->gameOver);
    tap(at(b->getTouchableTile(0)));
    EXPECT_EQ(b->score, score + 1);
}

TEST_F(MovingBoard, AMissDuringAFlipKeepsTouchesOffUntilTheOneResult) {
    auto* b = make<GameTurning>(kModeTurning, 0);
    tap(at(firstWithTag(1, kTileBlack)));
    b->flip();
    step(12);
    Sprite* missed = b->getTouchableTile(0);
    // The miss is staged by hand at frame 12 of the flip, so that flip and pull-back overlap
    // whatever the scrolling does. Two things then hold touches off, and the one that ends first
    // must not release them for both.
    b->missedTiles.push_back(missed);
    b->miss(missed);
    step(7); // the flip ends while the pull-back has not
    ASSERT_FALSE(b->flipping);
    ASSERT_FALSE(b->gameOver);
    const int score = b->score;
    tap(at(b->getTouchableTile(0)));
    EXPECT_EQ(b->score, score) << "the flip's end did not let a touch through";
    step(20);
    EXPECT_TRUE(b->gameOver);
    // Exactly one result, although the flip ended in the middle of the miss.
    EXPECT_EQ(resultCount(), 1);
    EXPECT_EQ(resultColour(), (Color3B{48, 80, 190}));
}

TEST_F(MovingBoard, ARetryDuringAFlipGivesTouchesBack) {
    auto* b = make<GameTurning>(kModeTurning, 2);
    tap(at(firstWithTag(1, kTileBlack)));
    b->flip();
    step(5);
    // The reload cuts the flip short, so its normal end cannot be what turns touches on again.
    b->reload();
    step(1);
    ASSERT_FALSE(b->started);
    tap(at(firstWithTag(1, kTileBlack)));
    EXPECT_TRUE(b->started);
    EXPECT_EQ(b->boardRotation(), 0);
}

TEST_F(MovingBoard, BotsPlayEachSubModeToItsEndUnderItsKey) {
    for (GameMode mode : {kModeShake, kModeTurning})
        for (int sub = 0; sub < 3; ++sub) {
            // Set anew before each board, so that every run gets its own 40 tiles.
            AutoPlayer::setMissAfter(40);
            auto* b = make<GameArcade>(mode, sub);
            const std::string key = std::string("best") + modeInfo(mode).name + modeInfo(mode).subModes[sub];
            SCOPED_TRACE(key);
            // An upper bound of 30 s; the run is expected to end sooner.
            playWithBot(60 * 30);
            ASSERT_TRUE(b->gameOver) << "the bot misses on purpose after 40 tiles";
            EXPECT_GE(b->score, 40);
            // The fallback of 0 cannot pass for a stored score, as the score is at least 40 here.
            EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(key.c_str(), 0), b->score);
        }
}
