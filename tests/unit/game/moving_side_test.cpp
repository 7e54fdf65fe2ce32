// Moving and Side: the board with a black tile sliding along its row, and the board turned on its side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TileModeFixture.h"
#include "game/GameMoving.h"
#include "game/GameSide.h"

using namespace eng;

namespace {
// The result colours expected when a black tile leaves the board untapped: red for Moving, purple
// for Side.
const Color3B kMissRed{252, 62, 57};
const Color3B kSidePurple{196, 10, 170};
} // namespace

// The helpers read moving_ and board_, so makeMoving has to run before any of them. The sliding
// tile is a separate sprite that lies over a row of ordinary tiles, which is why these tests look
// at it and at the row apart.
class SlidingTile : public test::TileModeFixture {
protected:
    GameMoving* makeMoving() { return moving_ = make<GameMoving>(kModeMoving); }
    /// Makes the next row a sliding one, now; answers the tile the sliding tile starts on.
    Sprite* slidingRowNow() {
        // Leaves the counter one short, so the very next row slides. With an interval of 5 the
        // counter is set to 4 and newRow makes the fifth row.
        moving_->rowsSinceSliding = moving_->nextInterval - 1;
        moving_->newRow();
        // No frame has passed since the row was made, so the slider still lies exactly on its
        // starting tile and comparing positions for equality works. The answer is null if no tile
        // matches.
        Sprite* slider = moving_->slidingTile;
        for (Sprite* tile : lastRow())
            if (tile->getPosition() == slider->getPosition()) return tile;
        return nullptr;
    }
    // New rows are added at the end of the tile list, so right after newRow this is the row just
    // made.
    std::span<Sprite* const> lastRow() { return row(rowCount() - 1); }
    /// Every black tile of the board taken, so that only the sliding tile is left to judge.
    void takeEveryBlackTile() {
        for (Sprite* tile : board_->activeTiles)
            if (tile->getTag() == kTileBlack) tile->setTag(kTileTapped);
    }
    // The slider's position is relative to the tile node, which scrolls, so it is converted at the
    // moment of the tap rather than kept.
    Vec2 sliderWorld() { return board_->tileNode->convertToWorldSpace(moving_->slidingTile->getPosition()); }
    float width() { return board_->getContentSize().width; }

    GameMoving* moving_ = nullptr;
};

TEST_F(SlidingTile, TheFirstSlidingRowComesFiveToFourteenRowsInAllWhite) {
    GameMoving* b = makeMoving();
    ASSERT_GE(b->nextInterval, 5);
    ASSERT_LE(b->nextInterval, 14);
    // Copied before the loop, because the row that slides may draw a new nextInterval. With 5,
    // rows 1 to 4 must be ordinary ones and the fifth must slide.
    const int due = b->nextInterval;
    for (int r = 1; r < due; ++r) {
        b->newRow();
        ASSERT_FALSE(b->slidingInPlay()) << "row " << r;
        // An ordinary row has exactly one black tile; the sliding row below has none of its own,
        // since its only black is the slider.
        EXPECT_EQ(std::count_if(lastRow().begin(), lastRow().end(), [](Sprite* t) { return t->getTag() == kTileBlack; }), 1);
    }
    b->newRow();
    ASSERT_TRUE(b->slidingInPlay()) << "row " << due;
    for (Sprite* tile : lastRow()) {
        EXPECT_EQ(tile->getTag(), kTileWhite) << "the tile it leaves is white too";
        EXPECT_EQ(tile->getColor(), TILE_COLORS[kTileWhite]);
    }
    EXPECT_EQ(b->slidingTile->getColor(), TILE_COLORS[kTileBlack]);
    EXPECT_TRUE(b->slidingTile->isVisible());
    EXPECT_EQ(b->rowsSinceSliding, 0);
    EXPECT_GE(b->nextInterval, 5);
    EXPECT_LE(b->nextInterval, 14);
}

TEST_F(SlidingTile, SlidesToTheLeftEndThenSweepsRightAndLeftInASecondEach) {
    // Each column once: the slide to the left takes d / (W - 2w) s, nothing from the left end itself.
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        GameMoving* b = makeMoving();
        Sprite* from = nullptr;
        // The starting column is random, so the board is reloaded until the wanted one comes up.
        // The limit of 200 keeps this from running for ever, and the assertions after it catch a
        // column that never came.
        for (int tries = 0; tries < 200 && (!from || from->getPositionX() != (column + 0.5f) * b->tileSize.width); ++tries) {
            b->reload();
            from = slidingRowNow();
        }
        ASSERT_NE(from, nullptr);
        ASSERT_EQ(from->getPositionX(), (column + 0.5f) * b->tileSize.width);
        const float w = b->tileSize.width, y = from->getPositionY();
        // The distance runs between tile centres, and the left end is w / 2. On a board four tiles
        // wide the divisor is 2w, so column 1 takes 0.5 s (30 frames) and column 3, at a distance
        // of 3w, takes 1.5 s (90 frames).
        const float toLeft = (from->getPositionX() - w / 2) / (width() - 2 * w);
        const float slack = 10; // about a frame of the sweep
        step(static_cast<int>(std::lround(toLeft * 60)));
        EXPECT_NEAR(b->slidingTile->getPositionX(), w / 2, slack);
        // Sixty frames are one second, a full sweep from one end centre to the other.
        step(60);
        EXPECT_NEAR(b->slidingTile->getPositionX(), width() - w / 2, slack);
        step(60);
        EXPECT_NEAR(b->slidingTile->getPositionX(), w / 2, slack);
        EXPECT_EQ(b->slidingTile->getPositionY(), y) << "it keeps to its row";
    }
}

TEST_F(SlidingTile, ATapOnItMidSlideScoresAndStopsIt) {
    GameMoving* b = makeMoving();
    takeEveryBlackTile();
    slidingRowNow();
    // Twenty frames leave it moving from any column: from column 0 it is already on its way right,
    // and column 1 needs 30 frames to reach the left end.
    step(20);
    ASSERT_TRUE(b->slidingTile->getNumberOfRunningActions() > 0) << "still sliding";
    tap(sliderWorld());
    EXPECT_EQ(b->score, 1);
    EXPECT_FALSE(b->slidingInPlay());
    EXPECT_EQ(b->slidingTile->getNumberOfRunningActions(), 0u);
    // Only the change away from black is checked, not the exact paled colour.
    EXPECT_NE(b->slidingTile->getColor(), TILE_COLORS[kTileBlack]) << "paled as a tapped tile";
    EXPECT_TRUE(b->started);
    EXPECT_FALSE(b->gameOver);
}

TEST_F(SlidingTile, ATapOnTheTileItLeftOrBesideItEndsTheGame) {
    GameMoving* b = makeMoving();
    takeEveryBlackTile();
    Sprite* from = slidingRowNow();
    ASSERT_NE(from, nullptr);
    // A whole sweep there and back, so that a tile from any column gets that far from where it started.
    for (int i = 0; i < 150 && std::fabs(b->slidingTile->getPositionX() - from->getPositionX()) < 200; ++i) step(1);
    // The loop can also stop at its 150 frames, enough for the longest slide left (90 frames) and
    // one sweep back (60). This makes sure the slider really is clear of the tile about to be
    // tapped.
    ASSERT_GE(std::fabs(b->slidingTile->getPositionX() - from->getPositionX()), 200);
    tap(board_->tileNode->convertToWorldSpace(from->getPosition()));
    EXPECT_TRUE(b->gameOver);
    EXPECT_EQ(b->score, 0);
    // A wrong tap ends in TILE_COLORS[3], while the untapped tile in the next test is checked
    // against kMissRed.
    EXPECT_EQ(resultColour(), TILE_COLORS[3]);
}

TEST_F(SlidingTile, AnUntappedSlidingTileIsMissedEvenWhenTheNextSlidingRowIsDueThatFrame) {
    GameMoving* b = makeMoving();
    tap(at(firstWithTag(1, kTileBlack)));
    ASSERT_TRUE(b->started);
    takeEveryBlackTile();
    // A sliding tile untapped, one frame short of the miss line, while the board needs a new row that is due
    // to slide: the new row must not take the tile over before it is judged.
    Sprite* slider = b->slidingTile;
    // The black tag and visibility put the slider in play by hand, without a sliding row having
    // been made.
    slider->setTag(kTileBlack);
    slider->setVisible(true);
    // The wanted board height is -0.5h + 2, which leaves the tile's top edge 2 units above the
    // bottom of the board. Subtracting the converted origin takes out the scroll and gives the
    // position in the tile node.
    slider->setPosition(b->tileSize.width / 2, -0.5f * b->tileSize.height + 2 - b->convert(Vec2(0, 0)).y);
    // Drops the topmost row from the end of the list, so the next frame has to make one.
    for (int i = 0; i < b->columns; ++i) b->recycleTile(b->activeTiles.back());
    b->rowsSinceSliding = b->nextInterval - 1;
    // Counted after the row was dropped, so any growth proves that the frame made a new row.
    const size_t tilesBefore = b->activeTiles.size();
    step(1);
    ASSERT_GT(b->activeTiles.size(), tilesBefore) << "the frame made a row";
    // Checked after a single frame: had the new row reused the slider first, it would have been
    // moved to the top and no miss recorded.
    ASSERT_EQ(b->missedTiles.size(), 1u);
    EXPECT_EQ(b->missedTiles[0], slider);
    step(20);
    EXPECT_TRUE(b->gameOver);
    EXPECT_EQ(resultCount(), 1);
    EXPECT_EQ(resultColour(), kMissRed);
}

TEST_F(SlidingTile, ARetryLeavesNoHiddenSlidingTileInPlay) {
    GameMoving* b = makeMoving();
    slidingRowNow();
    // The slide has to stop first, or its action would move the tile away from the position set
    // next.
    b->slidingTile->stopAllActions();
    b->slidingTile->setPosition(0, -1000); // far past the miss line
    b->reload();
    EXPECT_FALSE(b->slidingInPlay());
    EXPECT_FALSE(b->slidingTile->isVisible());
    EXPECT_EQ(b->slidingTile->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->rowsSinceSliding, 0);
    // The tap sets the board going. A slider still counted as in play, far below the miss line,
    // would be found missed within the 30 frames that follow.
    tap(at(firstWithTag(1, kTileBlack)));
    step(30);
    EXPECT_FALSE(b->gameOver);
    EXPECT_TRUE(b->missedTiles.empty());
}

TEST_F(SlidingTile, LaneKeysPressTheSlidingRowWhileItIsTheLowest) {
    GameMoving* b = makeMoving();
    // With the lower black tiles taken, the sliding row is the lowest one left to press, so
    // lanePoint answers for it.
    takeEveryBlackTile();
    Sprite* from = slidingRowNow();
    ASSERT_NE(from, nullptr);
    // Dividing a tile's centre by the width and cutting off the fraction gives its column: a
    // centre at 2.5 widths is lane 2.
    const int lane = static_cast<int>(from->getPositionX() / b->tileSize.width);
    const std::optional<Vec2> point = b->lanePoint(lane);
    ASSERT_TRUE(point);
    EXPECT_EQ(*point, board_->tileNode->convertToWorldSpace(from->getPosition()));
    tap(*point); // the sliding tile has not left its lane yet
    EXPECT_EQ(b->score, 1);
    EXPECT_FALSE(b->slidingInPlay());
}

class SideBoard : public test::TileModeFixture {
protected:
    GameSide* makeSide() { return make<GameSide>(kModeSide); }
    /// Board-space x of a tile.
    float boardX(Sprite* tile) { return board_->convert(tile->getPosition()).x; }
    /// The upright line `l` (0 = the one nearest the left edge).
    std::span<Sprite* const> line(int l) { return row(l); }
    Sprite* blackOf(int l) { return firstWithTag(l, kTileBlack); }
};

TEST_F(SideBoard, StartsWithAYellowLineOnTheLeftAndThreeUprightLines) {
    GameSide* b = makeSide();
    const float w = b->tileSize.width, h = b->tileSize.height;
    ASSERT_EQ(b->activeTiles.size(), 16u);
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        int blacks = 0;
        for (int i = 0; i < 4; ++i) {
            Sprite* tile = line(l)[i];
            EXPECT_EQ(tile->getPosition(), Vec2((l + 0.5f) * w, (i + 0.5f) * h));
            if (l == 0) {
                EXPECT_EQ(tile->getTag(), kTileStart);
                EXPECT_EQ(tile->getColor(), TILE_COLORS[kTileStart]);
            }
            blacks += tile->getTag() == kTileBlack;
        }
        EXPECT_EQ(blacks, l == 0 ? 0 : 1);
    }
    EXPECT_EQ(b->startLabel->getPosition(), blackOf(1)->getPosition());
}

TEST_F(SideBoard, LinesWalkInFromTheRightAndOutToTheLeftUntilAMissPullsTheBoardBack) {
    GameSide* b = makeSide();
    const float w = b->tileSize.width, W = b->getContentSize().width;
    tap(at(blackOf(1), 0, 0));
    ASSERT_TRUE(b->started);
    Sprite* last = b->activeTiles.back();
    int entered = 0;
    float leftmost = 0;
    for (int frame = 0; frame < 600 && b->missedTiles.empty(); ++frame) {
        step(1);
        for (int l = 0; l < rowCount(); ++l)
            for (Sprite* tile : line(l)) ASSERT_EQ(tile->getPositionX(), line(l)[0]->getPositionX()) << "upright";
        // The front line's right edge is its centre plus 0.5w, so this allows it at most two tile
        // widths beyond the left edge.
        EXPECT_GE(boardX(b->activeTiles.front()) + 2.5f * w, 0) << "a line far off the left is recycled";
        EXPECT_GE(boardX(b->activeTiles.back()) + 0.5f * w, W) << "the right edge is always filled";
        if (b->activeTiles.back() != last) {
            last = b->activeTiles.back();
            const float leftEdge = boardX(last) - 0.5f * w;
            EXPECT_LT(leftEdge, W);
            // Together the two bounds say that a new line is partly in view on the frame it
            // appears: neither wholly outside nor a full tile inside, which would have left a gap.
            EXPECT_GT(leftEdge, W - w) << "a new line enters at the right edge";
            ++entered;
        }
        leftmost = std::min(leftmost, boardX(b->activeTiles.front()));
    }
    ASSERT_EQ(b->missedTiles.size(), 1u) << "the untapped black tile of line 2 leaves the left edge";
    Sprite* missed = b->missedTiles[0];
    EXPECT_LT(boardX(missed) + 0.5f * w, 0);
    EXPECT_GE(entered, 1);
    EXPECT_LT(leftmost, 0) << "lines leave on the left";
    step(20);
    // A centre at 1.5w + 1 puts the tile's left edge just past w, so the missed tile is wholly on
    // the board again when the game ends.
    EXPECT_NEAR(boardX(missed), 1.5f * w + 1, 0.01f) << "pulled back into the second line";
    EXPECT_TRUE(b->gameOver);
    EXPECT_EQ(resultCount(), 1);
    EXPECT_EQ(resultColour(), kSidePurple);
}

TEST_F(SideBoard, TheTapBoxReachesAlongTheTravelNotIntoTheLinesWhiteTiles) {
    struct Case {
        const char* what;
        float dx, dy; // from the black tile's centre, in tiles
        bool scores;
    };
    const Case cases[] = {
        {"the centre", 0, 0, true},
        {"a little late, behind it along the travel", 0.4f, 0, true},
        {"the neighbouring white tile of its line", 0, 0.8f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own board, because a wrong tap ends the game and a right one uses up
        // the tile.
        GameSide* b = makeSide();
        Sprite* black = blackOf(1);
        // A black tile in the top row has its centre at 3.5h, and 0.8 of a tile further up would
        // be off the board. The tap then goes down instead, to 2.7h, which is inside the white
        // neighbour.
        const bool top = black->getPositionY() > 3 * b->tileSize.height;
        tap(at(black, c.dx, top ? -c.dy : c.dy));
        EXPECT_EQ(b->score, c.scores ? 1 : 0);
        EXPECT_EQ(b->gameOver, !c.scores);
        if (!c.scores) {
            EXPECT_EQ(resultColour(), TILE_COLORS[3]);
        }
    }
}

TEST_F(SideBoard, LaneKeysAreTheRowsTopFirst) {
    GameSide* b = makeSide();
    ASSERT_EQ(b->laneCount(), 4);
    for (int lane = 0; lane < 4; ++lane) {
        const std::optional<Vec2> point = b->lanePoint(lane);
        ASSERT_TRUE(point);
        // Lanes count from the top but a line's tiles from the bottom, hence 3 - lane: lane 0 is
        // tile 3.
        EXPECT_EQ(*point, worldOf(line(1)[3 - lane])) << "lane " << lane;
    }
    // Lanes outside 0 to 3 give no point instead of being clamped to the nearest row.
    EXPECT_FALSE(b->lanePoint(4));
    EXPECT_FALSE(b->lanePoint(-1));
    const int blackRow = static_cast<int>(blackOf(1)->getPositionY() / b->tileSize.height);
    tap(*b->lanePoint(3 - blackRow));
    EXPECT_EQ(b->score, 1);
    EXPECT_FALSE(b->gameOver);

    GameSide* other = makeSide();
    // Two rows further on, wrapping round, is always a different row from the black one: black in
    // row 3 gives row 1. The line has a single black tile, so that row is white.
    const int whiteRow = (static_cast<int>(blackOf(1)->getPositionY() / other->tileSize.height) + 2) % 4;
    tap(*other->lanePoint(3 - whiteRow));
    EXPECT_TRUE(other->gameOver) << "the key of a white tile is a wrong tap";
}
