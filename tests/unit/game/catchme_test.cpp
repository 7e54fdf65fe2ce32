// CatchMe: black tiles that jump to other columns, and the moved tile's colour when it lands.
#include <gtest/gtest.h>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameCatchMe.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

// Finds tiles by tag and row. The column and row searches answer -1 when there is no black tile,
// so a caller that indexes with the result has to know that one exists.
class CatchMeBoard : public test::TileModeFixture {
protected:
    int countOf(int tag) {
        int n = 0;
        for (Sprite* tile : board_->activeTiles) n += tile->getTag() == tag;
        return n;
    }
    int blackColumn(int r) {
        const auto tiles = row(r);
        for (size_t c = 0; c < tiles.size(); ++c)
            if (tiles[c]->getTag() == kTileBlack) return static_cast<int>(c);
        return -1;
    }
    // The lowest-numbered row that still holds a black tile, counting from row 0.
    int activeRow() {
        for (int r = 0; r < rowCount(); ++r)
            if (firstWithTag(r, kTileBlack)) return r;
        return -1;
    }
};

TEST_F(CatchMeBoard, MovesABlackTileToAnotherColumnOfItsRow) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 0);
    const int before = countOf(kTileBlack);
    std::vector<int> columns;
    for (int r = 1; r < rowCount(); ++r) columns.push_back(blackColumn(r));
    b->jump();
    int moved = 0;
    Sprite* landed = nullptr;
    for (int r = 1; r < rowCount(); ++r) {
        Sprite* black = firstWithTag(r, kTileBlack);
        ASSERT_NE(black, nullptr);
        if (black != row(r)[columns[r - 1]]) {
            ++moved;
            landed = black;
            EXPECT_EQ(row(r)[columns[r - 1]]->getColor(), TILE_COLORS[0]) << "the tile it left is white at once";
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(countOf(kTileBlack), before);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->getColor(), TILE_COLORS[0]) << "still white while the copy flies";
    step(40);
    EXPECT_EQ(landed->getColor(), TILE_COLORS[1]);
}

TEST_F(CatchMeBoard, DoubleMovesTwoRowsOrOneWhenOnlyOneIsLeft) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 1);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Builds a fresh board for each attempt, so every jump starts with all black tiles in
        // place. Ten rounds make it likely that a draw picking the same row twice would be seen.
        make<GameCatchMe>(kModeCatchMe, 1);
        b = static_cast<GameCatchMe*>(board_);
        std::vector<Sprite*> blacks;
        for (int r = 1; r < rowCount(); ++r) blacks.push_back(firstWithTag(r, kTileBlack));
        b->jump();
        int moved = 0;
        // Counts rows, not moves: two jumps within one row would add at most 1, so a sum of 2
        // needs two different rows.
        for (int r = 1; r < rowCount(); ++r) moved += firstWithTag(r, kTileBlack) != blacks[r - 1];
        EXPECT_EQ(moved, 2) << "two different rows";
    }
    // Only the top row still holds a black tile: one tile moves.
    tap(at(firstWithTag(1, kTileBlack)));
    tap(at(firstWithTag(2, kTileBlack)));
    Sprite* top = firstWithTag(3, kTileBlack);
    b->jump();
    EXPECT_NE(firstWithTag(3, kTileBlack), top);
    EXPECT_EQ(countOf(kTileBlack), 1);
}

TEST_F(CatchMeBoard, WithEveryBlackTileTakenMovesNothing) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 1);
    for (int r = 1; r < rowCount(); ++r) tap(at(firstWithTag(r, kTileBlack)));
    // Confirms that there is nothing left to pick before the jump is tried.
    ASSERT_EQ(b->getTouchableTile(0), nullptr);
    b->jump(); // the draw would be modulo zero
    EXPECT_EQ(countOf(kTileBlack), 0);
    EXPECT_FALSE(b->gameOver);
}

TEST_F(CatchMeBoard, AMovedTileTappedOrRecycledInFlightKeepsItsLook) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 0);
    // Tapped while the copy flies: it ends pale like any tapped tile, not dark again.
    b->tileMove(1);
    Sprite* landed = firstWithTag(1, kTileBlack);
    tap(at(landed));
    step(40);
    EXPECT_EQ(landed->getTag(), kTileTapped);
    EXPECT_EQ(landed->getColor(), (Color3B{210, 210, 210})) << "the pale of the black it carried";
    // Its row recycled and the sprite reused for a white tile of a new row.
    b->tileMove(2);
    landed = firstWithTag(2, kTileBlack);
    b->recycleTile(landed);
    Sprite* reused = b->getFreeTile();
    ASSERT_EQ(reused, landed);
    reused->setPosition(landed->getPositionX(), landed->getPositionY() + 10 * b->tileSize.height);
    reused->setTag(kTileWhite);
    reused->setColor(TILE_COLORS[0]);
    step(40);
    EXPECT_EQ(reused->getColor(), TILE_COLORS[0]) << "a reused white tile is not drawn black";
}

// Moves in flight at once each fly a copy of their own; copies are gone from the board when they land, and
// a later move lands where it is sent, not where an earlier one went.
TEST_F(CatchMeBoard, OverlappingAndLaterMovesEachLandOnTheirOwnTile) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 0);
    const size_t children = b->tileNode->getChildrenCount();
    b->tileMove(1);
    b->tileMove(2);
    Sprite* first = firstWithTag(1, kTileBlack);
    Sprite* second = firstWithTag(2, kTileBlack);
    EXPECT_EQ(b->tileNode->getChildrenCount(), children + 2);
    step(40);
    EXPECT_EQ(first->getColor(), TILE_COLORS[1]);
    EXPECT_EQ(second->getColor(), TILE_COLORS[1]);
    EXPECT_EQ(b->tileNode->getChildrenCount(), children);
    for (int r : {3, 1}) {
        b->tileMove(r);
        Sprite* landed = firstWithTag(r, kTileBlack);
        step(40);
        EXPECT_EQ(landed->getColor(), TILE_COLORS[1]) << "row " << r;
        EXPECT_EQ(b->tileNode->getChildrenCount(), children) << "row " << r;
    }
}

TEST_F(CatchMeBoard, JumpsEveryTwoSecondsAndEndsOnItsPicture) {
    auto* b = make<GameCatchMe>(kModeCatchMe, 0);
    AutoPlayer player;
    auto playWithBot = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            player.step();
            step(1);
        }
    };
    playWithBot(60);
    ASSERT_TRUE(b->started);
    b->jumpTimer = 0;
    playWithBot(119);
    EXPECT_GT(b->jumpTimer, 1.9f);
    playWithBot(2); // 120 frames of 1/60 s add up to a hair under 2 in floats
    EXPECT_LT(b->jumpTimer, 0.05f) << "it reached two seconds: a jump, and the clock starts over";
    ASSERT_FALSE(b->gameOver);
    tap(at(firstWithTag(activeRow(), kTileWhite)));
    ASSERT_NE(result(), nullptr);
    EXPECT_GT(b->score, 0);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeCatchMe, 0), 0), b->score);
}
