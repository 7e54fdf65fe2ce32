// Crazy and Storm: bombs that must not be tapped, ice that takes a tap of its own; their covers after a retry.
// The covered-row glue of all four covered modes (Frozen, Storm, Crazy, Surprise): the rows' cadence and a
// cover that leaves the board with its tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameBomb.h"
#include "game/GameFrozen.h"
#include "game/GameStorm.h"
#include "game/GameSurprise.h"
#include "particles/ParticleSystem.h"

using namespace eng;

// Checks the modes that lay a cover, ice or a bomb, over a tile: when covers come, what a tap on
// them does, and that none outlives its tile. A cover and its tile are linked both ways through
// their user data, and a CoverPool keeps the covers in an active and a free list. Tests force a
// cover by setting the row counters or by linking one by hand, then tap, reload or recycle and
// compare the lists with the tiles' tags. The interval logic is also tested alone, without a
// board.
class CoveredBoard : public test::TileModeFixture {
protected:
    /// Taps every touchable tile below row `r` (the black tiles before a bomb row), lowest first.
    void clearRowsBelow(int r) {
        for (int below = 0; below < r; ++below)
            for (Sprite* tile : row(below))
                if (board_->isTouchable(tile)) tapWorld(worldOf(tile));
    }
    /// Frames played by the bot, which keeps a scrolling board alive.
    void playWithBot(int frames) {
        // Each call starts a new bot, so nothing it remembers carries over from an earlier call.
        AutoPlayer player;
        ModeFixture::playWithBot(player, frames);
    }
    int rowWithTag(int tag) {
        for (int r = 0; r < rowCount(); ++r)
            if (firstWithTag(r, tag)) return r;
        // Callers check for this value before they use the row as an index.
        return -1;
    }
};

TEST_F(CoveredBoard, CrazyBombRowHoldsNothingToTapAndComesFiveToFourteenRowsApart) {
    // The interval is drawn at random, so one game would show only one of its values.
    for (int game = 0; game < 20; ++game) {
        auto* b = make<GameBomb>(kModeCrazy);
        EXPECT_GE(b->nextBombInterval, 5);
        EXPECT_LT(b->nextBombInterval, 15);
        const int interval = b->nextBombInterval;
        // One row fewer than the interval: with an interval of 5, four rows come without a bomb
        // and the fifth brings it.
        for (int i = 1; i < interval; ++i) b->newRow();
        EXPECT_TRUE(b->bombs.pool.active.empty()) << "no bomb before the interval is over";
        b->newRow();
        ASSERT_EQ(b->bombs.pool.active.size(), 1u);
        const int bombRow = rowCount() - 1;
        int bombs = 0;
        for (Sprite* tile : row(bombRow)) {
            EXPECT_NE(tile->getTag(), kTileBlack);
            if (tile->getTag() != kTileBomb) continue;
            ++bombs;
            EXPECT_EQ(CoverPool::coverOf(tile), b->bombs.pool.active[0]);
            EXPECT_EQ(b->bombs.pool.active[0]->getUserData(), tile);
        }
        EXPECT_EQ(bombs, 1);
    }
}

TEST_F(CoveredBoard, CrazyBombTappedEndsRedButOnlyOnceTheBlackTilesBelowAreTapped) {
    auto* b = make<GameBomb>(kModeCrazy);
    b->nextBombInterval = 1;
    // The counter is cleared together with the interval, so that the very next row is the one due.
    b->rowsSinceBomb = 0;
    b->newRow(); // the row above the start board is a bomb row
    b->newRow(); // and one to tap above it: with nothing touchable left the board's own judge claims all
    const int bombRow = rowWithTag(kTileBomb);
    // Rules out both a missing bomb row, which gives -1, and one at the bottom with nothing below
    // it to clear.
    ASSERT_GT(bombRow, 0);
    Sprite* bomb = firstWithTag(bombRow, kTileBomb);
    tapWorld(at(bomb));
    EXPECT_EQ(result(), nullptr) << "a bomb above the lowest black tile is out of reach";
    clearRowsBelow(bombRow);
    ASSERT_EQ(result(), nullptr);
    // Read before the bomb is tapped: the result must show this number, so the bomb itself adds
    // nothing.
    const int tapped = b->score;
    EXPECT_TRUE(tapWorld(at(bomb)));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultColour(), TILE_COLORS[3]);
    EXPECT_EQ(resultScoreText(), std::to_string(tapped));
    EXPECT_EQ(bomb->getColor(), TILE_COLORS[3]);
}

TEST_F(CoveredBoard, CrazyWhiteTileBesideTheBombIsNoMistake) {
    auto* b = make<GameBomb>(kModeCrazy);
    b->nextBombInterval = 1;
    b->rowsSinceBomb = 0;
    b->newRow();
    const int bombRow = rowWithTag(kTileBomb);
    // The rows below go first so that the bomb row is the one in play; otherwise the white tap
    // would say nothing about that row.
    clearRowsBelow(bombRow);
    tapWorld(at(firstWithTag(bombRow, kTileWhite)));
    EXPECT_EQ(result(), nullptr);
}

TEST_F(CoveredBoard, ARetryLeavesNoCoverOfTheLastGame) {
    auto* crazy = make<GameBomb>(kModeCrazy);
    crazy->nextBombInterval = 1;
    crazy->newRow();
    // Set again because a new interval is drawn when a covered row comes.
    crazy->nextBombInterval = 1;
    crazy->newRow();
    ASSERT_EQ(crazy->bombs.pool.active.size(), 2u);
    crazy->reload();
    EXPECT_TRUE(crazy->bombs.pool.active.empty());
    for (Sprite* bomb : crazy->bombs.pool.free) EXPECT_FALSE(bomb->isVisible());
    for (Sprite* tile : crazy->activeTiles) EXPECT_EQ(CoverPool::coverOf(tile), nullptr);

    auto* storm = make<GameStorm>(kModeStorm);
    // Which black tiles freeze, and whether the bot has broken the ice yet, depend on the draws: play until
    // some ice stands.
    AutoPlayer player;
    // The limit is 720 frames, twelve seconds, and the loop stops at the first ice so that the
    // retry has a cover to clear.
    for (int i = 0; i < 60 * 12 && !storm->gameOver && storm->covers.pool.active.empty(); ++i) {
        player.step();
        step(1);
    }
    ASSERT_FALSE(storm->covers.pool.active.empty()) << "some ice within twelve seconds";
    storm->reload();
    EXPECT_TRUE(storm->covers.pool.active.empty());
    for (Sprite* tile : storm->activeTiles) {
        EXPECT_EQ(CoverPool::coverOf(tile), nullptr);
        // The tag is checked as well as the link: a tile still tagged frozen without a cover would
        // ask for an extra tap that the player cannot see.
        EXPECT_NE(tile->getTag(), kTileFrozen);
    }
}

TEST_F(CoveredBoard, StormFreezesAboutHalfTheBlackTilesOnlyAfterThreeSeconds) {
    int black = 0, frozen = 0;
    for (int game = 0; game < 30; ++game) {
        auto* b = make<GameStorm>(kModeStorm);
        // A few frames for the bot to make the first tap, which starts the game.
        playWithBot(8);
        ASSERT_TRUE(b->started);
        // Cleared here so that the frames below count from zero: 179 of them are 2.98 s, and two
        // more make 3.02 s.
        b->stormTimer = 0;
        playWithBot(60 * 3 - 1);
        EXPECT_TRUE(b->covers.pool.active.empty()) << "nothing freezes before three seconds";
        // Stepped without the bot, which might otherwise break some of the new ice before it is
        // counted.
        step(2);
        for (Sprite* tile : b->activeTiles) {
            black += tile->getTag() == kTileBlack;
            frozen += tile->getTag() == kTileFrozen;
        }
        EXPECT_EQ(b->covers.pool.active.size(), static_cast<size_t>(std::count_if(b->activeTiles.begin(), b->activeTiles.end(), [](Sprite* t) { return t->getTag() == kTileFrozen; })));
        EXPECT_LT(b->stormTimer, 0.1f) << "the timer starts over";
    }
    const double share = static_cast<double>(frozen) / (black + frozen);
    // Freezing is a random draw for each tile, so the share over thirty games is held to a wide
    // band around one half.
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.7);
}

TEST_F(CoveredBoard, StormIceTakesTwoTapsAndOnlyTheSecondScores) {
    auto* b = make<GameStorm>(kModeStorm);
    tapNext();
    step(1);
    Sprite* tile = b->getTouchableTile(0);
    ASSERT_NE(tile, nullptr);
    // Linking only ties the two together, so the tag is set separately; without it the tap would
    // treat the tile as plain black.
    CoverPool::link(b->getFreeCover(), tile);
    tile->setTag(kTileFrozen);
    const int before = b->score;
    ASSERT_TRUE(tapWorld(worldOf(tile)));
    EXPECT_EQ(b->score, before) << "breaking ice scores nothing";
    EXPECT_EQ(tile->getTag(), kTileBlack);
    EXPECT_EQ(CoverPool::coverOf(tile), nullptr);
    EXPECT_TRUE(b->covers.pool.active.empty());
    EXPECT_EQ(tile->getScaleY(), b->tileScale.y) << "the tile is back to its own size";
    ASSERT_TRUE(tapWorld(worldOf(tile)));
    EXPECT_EQ(b->score, before + 1);
    EXPECT_EQ(tile->getTag(), kTileTapped);
}

TEST_F(CoveredBoard, StormMissedIceEndsInTheStormColour) {
    auto* b = make<GameStorm>(kModeStorm);
    tapNext();
    Sprite* tile = b->getTouchableTile(0);
    CoverPool::link(b->getFreeCover(), tile);
    tile->setTag(kTileFrozen);
    // Five seconds without a tap, in which the board scrolls the frozen tile out of reach.
    step(60 * 5);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultColour(), (Color3B{50, 150, 208}));
}

TEST_F(CoveredBoard, StormsSnowIsDrawnUnderTheScorePlate) {
    auto* storm = make<GameStorm>(kModeStorm);
    ASSERT_NE(storm->storm, nullptr);
    Node* scoreGroup = storm->scoreBackground->getParent();
    const auto& children = storm->getChildren(); // in drawing order
    auto at = [&children](const Node* node) {
        return std::find_if(children.begin(), children.end(), [node](const auto& c) { return c.get() == node; });
    };
    // A node that is not a child gives the end iterator. With the plate known to be present, a
    // missing storm node would come after it and fail the next check.
    ASSERT_NE(at(scoreGroup), children.end());
    EXPECT_LT(at(storm->storm), at(scoreGroup)) << "the snow first, the plate and its digits over it";
    // The tile node sits two levels down, so its grandparent is the layer's child whose drawing
    // order counts.
    EXPECT_LT(at(storm->tileNode->getParent()->getParent()), at(storm->storm)) << "the snow still falls over the board";
}

TEST(CoveredRows, ACoveredRowComesOnceItsIntervalIsCountedAndTheNextIntervalIsDrawn) {
    struct Case {
        int shortest;
        // Exclusive, as the upper check shows: {2, 4} gives 2 or 3. The pair {3, 3} leaves no
        // range, and the interval is then simply 3.
        int longest;
    } cases[] = {{5, 15}, {2, 4}, {3, 3}};
    for (const Case& c : cases) {
        int rowsSince = 0;
        // Starting from 3, two calls answer false and the third answers true, clears the count and
        // replaces this value.
        int next = 3;
        EXPECT_FALSE(CoverPool::coveredRowDue(rowsSince, next, c.shortest, c.longest));
        EXPECT_FALSE(CoverPool::coveredRowDue(rowsSince, next, c.shortest, c.longest));
        EXPECT_EQ(next, 3) << "the interval holds until its row comes";
        ASSERT_TRUE(CoverPool::coveredRowDue(rowsSince, next, c.shortest, c.longest));
        EXPECT_EQ(rowsSince, 0);
        EXPECT_GE(next, c.shortest);
        EXPECT_LE(next, std::max(c.shortest, c.longest - 1));
        // Copied, because the call that reports the row due overwrites next with a new draw.
        const int interval = next;
        for (int row = 1; row < interval; ++row)
            EXPECT_FALSE(CoverPool::coveredRowDue(rowsSince, next, c.shortest, c.longest)) << c.shortest << ":" << row;
        EXPECT_TRUE(CoverPool::coveredRowDue(rowsSince, next, c.shortest, c.longest)) << c.shortest;
    }
}

TEST_F(CoveredBoard, EveryCoveredModesCoverLeavesTheBoardWithItsTile) {
    struct Case {
        const char* name;
        std::function<GameLayer*()> make;
        // Storm freezes single tiles instead of dealing covered rows, so each mode brings its own
        // way of getting a cover onto the board.
        std::function<void(GameLayer*)> coverARow; // a row (or a tile) of the board under a cover
        std::function<CoverPool&(GameLayer*)> pool;
    };
    auto& fixture = *this;
    const Case cases[] = {
        {"Frozen", [&] { return fixture.make<GameFrozen>(kModeFrozen); },
         [](GameLayer* b) {
             auto* frozen = static_cast<GameFrozen*>(b);
             frozen->rowsSinceIce = 0;
             frozen->nextIceInterval = 1;
             frozen->newRow();
         },
         [](GameLayer* b) -> CoverPool& { return static_cast<GameFrozen*>(b)->covers; }},
        {"Storm", [&] { return fixture.make<GameStorm>(kModeStorm); },
         [](GameLayer* b) {
             auto* storm = static_cast<GameStorm*>(b);
             // Takes the lowest touchable tile and does in one call what the tests above do by
             // linking and tagging.
             CoverPool::cover(storm->getFreeCover(), storm->getTouchableTile(0), kTileFrozen);
         },
         [](GameLayer* b) -> CoverPool& { return static_cast<GameStorm*>(b)->covers; }},
        {"Crazy", [&] { return fixture.make<GameBomb>(kModeCrazy); },
         [](GameLayer* b) {
             auto* crazy = static_cast<GameBomb*>(b);
             crazy->rowsSinceBomb = 0;
             crazy->nextBombInterval = 1;
             crazy->newRow();
         },
         [](GameLayer* b) -> CoverPool& { return static_cast<GameBomb*>(b)->bombs; }},
        {"Surprise BOMB", [&] { return fixture.make<GameSurprise>(kModeSurprise, GameSurprise::kSubModeBomb); },
         [](GameLayer* b) {
             auto* surprise = static_cast<GameSurprise*>(b);
             surprise->rowsSinceSurprise = 0;
             surprise->nextSurpriseInterval = 1;
             surprise->newRow();
         },
         [](GameLayer* b) -> CoverPool& { return static_cast<GameSurprise*>(b)->surprises; }},
    };
    for (const Case& c : cases) {
        GameLayer* b = c.make();
        c.coverARow(b);
        CoverPool& covers = c.pool(b);
        // Without at least one cover the loop below would check nothing and still pass.
        ASSERT_FALSE(covers.pool.active.empty()) << c.name;
        for (Sprite* cover : covers.pool.active) {
            auto* tile = static_cast<Sprite*>(cover->getUserData());
            ASSERT_NE(tile, nullptr) << c.name;
            EXPECT_EQ(CoverPool::coverOf(tile), cover) << c.name << ": linked both ways";
            EXPECT_EQ(cover->getPosition(), tile->getPosition()) << c.name;
            // Ice has to stay touchable so that it can be broken, while a bomb is accepted by its
            // tag because it is not a tile to tap.
            EXPECT_TRUE(b->isTouchable(tile) || tile->getTag() == kTileBomb) << c.name;
        }
        while (!b->activeTiles.empty()) b->recycleTile(b->activeTiles.front());
        EXPECT_TRUE(covers.pool.active.empty()) << c.name;
        // The links must be cleared too: a free cover still pointing at its old tile would tie
        // that tile to its next use.
        for (Sprite* cover : covers.pool.free) {
            EXPECT_FALSE(cover->isVisible()) << c.name;
            EXPECT_EQ(cover->getUserData(), nullptr) << c.name;
        }
    }
}
