// Double and Triple: several black tiles a row, several fingers in one event, the banded result.
#include <gtest/gtest.h>

#include <string>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameDouble.h"
#include "game/GameTriple.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

namespace {
constexpr Color3B kWhite{245, 245, 245};
// The result's colour after a white tile is tapped; a missed tile ends on the mode's bands
// instead.
constexpr Color3B kRed{252, 62, 57};

// Goes by the tag, not the colour, since black tiles are drawn in other colours in these modes. A
// tile that has been taken no longer counts.
int blackCount(std::span<Sprite* const> tiles) {
    int n = 0;
    for (Sprite* t : tiles) n += t->getTag() == kTileBlack;
    return n;
}
} // namespace

// Works on the board that make() built last. Row 0 is the lowest row and has a colour of its own;
// the rows to be played begin at 1.
class MultiTargetBoard : public test::TileModeFixture {
protected:
    /// Adds rows on top until the board holds `count` rows.
    void growTo(int count) {
        while (rowCount() < count) board_->newRow();
    }
    // Gives the bands in child order, so a comparison also checks their sequence. With no result
    // showing the list is empty, and the comparison fails instead of reading a null pointer.
    std::vector<Color3B> bandColours() {
        std::vector<Color3B> colours;
        if (GameOver* over = result())
            for (const auto& band : over->background->getChildren()) colours.push_back(band->getColor());
        return colours;
    }
};

TEST_F(MultiTargetBoard, RowsHoldTheirBlackTilesInTheirColumnsAndColours) {
    for (int sub : {0, 1}) {
        make<GameDouble>(kModeDouble, sub);
        // Many rows, so that a rule broken by only some of the arrangements is likely to show.
        growTo(60);
        for (int r = 1; r < rowCount(); ++r) {
            const auto tiles = row(r);
            ASSERT_EQ(blackCount(tiles), 2) << "sub " << sub << " row " << r;
            for (int c = 0; c < 4; ++c) {
                const Color3B colour = tiles[c]->getColor();
                if (tiles[c]->getTag() != kTileBlack) {
                    EXPECT_EQ(colour, kWhite);
                } else if (sub == 1) {
                    // Column 0 pairs with 3 and column 1 with 2, so each half of the row holds one
                    // black tile.
                    EXPECT_EQ(tiles[3 - c]->getTag(), kTileBlack) << "twins mirror, row " << r;
                    EXPECT_EQ(colour, c < 2 ? (Color3B{251, 5, 60}) : (Color3B{14, 9, 254}));
                } else {
                    EXPECT_TRUE(colour == (Color3B{134, 179, 85}) || colour == (Color3B{125, 95, 61}));
                }
            }
        }
        for (Sprite* tile : row(0)) EXPECT_EQ(tile->getColor(), (Color3B{249, 231, 24}));
    }
    auto* triple = make<GameTriple>(kModeTriple);
    EXPECT_EQ(triple->columns, 6);
    EXPECT_EQ(triple->rows, 6);
    // Six columns by six rows. This has to be checked before growTo adds more.
    EXPECT_EQ(triple->activeTiles.size(), 36u); // the rows built at reset count too
    growTo(60);
    for (int r = 1; r < rowCount(); ++r) {
        EXPECT_EQ(blackCount(row(r)), 3) << "row " << r;
        for (Sprite* tile : row(r)) {
            const Color3B c = tile->getColor();
            if (tile->getTag() == kTileBlack) {
                EXPECT_TRUE(c == (Color3B{134, 179, 85}) || c == (Color3B{125, 95, 61}) || c == (Color3B{227, 147, 22}));
            }
        }
    }
}

TEST_F(MultiTargetBoard, SpeedsOfDoubleAndTriple) {
    // 6 rows of 227.6 at 540 x 960 scale by 227.56 / 189, once for the maximum, twice for the rest.
    const float f = (1365.333f / 6) / 189;
    // f is about 1.204. Triple therefore starts near 15 * 1.45 = 21.7, tops out near 30.1 and
    // gains about 0.00725, while Double's numbers are used unscaled.
    struct Case {
        GameMode mode;
        int sub;
        float start, max, acceleration;
    } cases[] = {{kModeDouble, 0, 15, 25, 0.005f},
                 {kModeDouble, 1, 20, 25, 0.01f},
                 {kModeTriple, 0, 15 * f * f, 25 * f, 0.005f * f * f}};
    for (const Case& c : cases) {
        auto* b = make(c.mode, c.sub);
        EXPECT_NEAR(b->startSpeed, c.start, 1e-3) << c.mode << "/" << c.sub;
        EXPECT_NEAR(b->maxSpeed, c.max, 1e-3) << c.mode << "/" << c.sub;
        // A tighter margin than for the speeds: 1e-3 would be a fifth of the smallest value here.
        EXPECT_NEAR(b->acceleration, c.acceleration, 1e-6) << c.mode << "/" << c.sub;
    }
}

TEST_F(MultiTargetBoard, TwoFingersInOneEventTakeBothBlackTilesOfARow) {
    auto* b = make<GameDouble>(kModeDouble, 1);
    Sprite* left = firstWithTag(1, kTileBlack);
    // The twin sits in the mirrored column: 3 if the left tile is in column 0, otherwise 2.
    Sprite* right = row(1)[3 - (left == row(1)[0] ? 0 : 1)];
    ASSERT_EQ(right->getTag(), kTileBlack);
    fingers({at(left), at(right)});
    EXPECT_EQ(b->score, 2);
    EXPECT_EQ(blackCount(row(1)), 0);
    EXPECT_TRUE(b->started);
    EXPECT_FALSE(b->gameOver);
}

TEST_F(MultiTargetBoard, AWhiteFingerEndsTheRunOnceHoweverManyFingersCameWithIt) {
    struct Case {
        const char* name;
        bool whiteFirst, secondWhite;
    } cases[] = {{"white then white", true, true}, {"white then black", true, false}};
    for (const Case& c : cases) {
        auto* b = make<GameDouble>(kModeDouble, 0);
        // The store outlives each board, so the counter is cleared for each case; the 1 expected
        // below then belongs to this run alone.
        KeyValueStore::instance().setIntegerForKey("total_played_times", 0);
        Sprite* white = firstWithTag(1, kTileWhite);
        Sprite* other = nullptr;
        // Sub 0 has two black and two white tiles in a row, so a second tile of either kind is
        // there to be found. The white tile already chosen is left out.
        for (Sprite* tile : row(1))
            if (tile != white && (tile->getTag() == kTileWhite) == c.secondWhite) other = tile;
        ASSERT_NE(other, nullptr) << c.name;
        fingers({at(white), at(other)});
        EXPECT_EQ(resultCount(), 1) << c.name;
        EXPECT_EQ(b->score, 0) << c.name << ": the finger after the white one is not judged";
        EXPECT_EQ(resultColour(), kRed) << c.name;
        step(60); // the screen comes up and counts the game
        EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("total_played_times", 0), 1) << c.name;
    }
}

TEST_F(MultiTargetBoard, AWhiteFingerIsJudgedInTheRowThatWasLowestWhenTheEventCame) {
    auto* b = make<GameDouble>(kModeDouble, 0);
    // Both black tiles of row 1 and a white tile of row 1 in one event: the row is still the active one
    // for the white finger even though the first fingers emptied it.
    std::vector<Vec2> blacks;
    // The positions are gathered before the event, because taking a tile removes the tag it is
    // found by.
    for (Sprite* tile : row(1))
        if (tile->getTag() == kTileBlack) blacks.push_back(at(tile));
    fingers({blacks[0], blacks[1], at(firstWithTag(1, kTileWhite))});
    // Both black tiles scored first, and the white finger still ended the run. Had the active row
    // been looked up again for each finger, row 1 would no longer have been it.
    EXPECT_EQ(b->score, 2);
    EXPECT_EQ(resultCount(), 1);
}

TEST_F(MultiTargetBoard, WithNothingLeftToTapAWhiteFingerIsNotJudged) {
    auto* b = make<GameDouble>(kModeDouble, 0);
    // From the bottom up, since the lowest row with black tiles is the one in play. No frame runs
    // in between, so no row scrolls in: three rows of two give the score of 6.
    for (int r = 1; r < rowCount(); ++r)
        for (Sprite* tile : row(r))
            if (tile->getTag() == kTileBlack) tap(at(tile));
    // The state the test depends on: no row is active, so a white tile has nothing to be judged
    // against.
    ASSERT_EQ(b->getTouchableTile(0), nullptr);
    ASSERT_EQ(b->score, 6);
    tap(at(firstWithTag(3, kTileWhite)));
    EXPECT_FALSE(b->gameOver);
    EXPECT_EQ(resultCount(), 0);
}

TEST_F(MultiTargetBoard, AMissedTileEndsOnTheModesBands) {
    struct Case {
        GameMode mode;
        int sub;
        std::vector<Color3B> bands;
    } cases[] = {
        {kModeDouble, 0, {{134, 179, 85}, {125, 95, 61}}},
        {kModeDouble, 1, {{251, 5, 60}, {14, 98, 254}}},
        {kModeTriple, 0, {{185, 117, 90}, {227, 172, 57}, {98, 135, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bestScoreKey(c.mode, c.sub));
        auto* b = make(c.mode, c.sub);
        tap(at(firstWithTag(1, kTileBlack))); // starts the board; the row's other black tiles stay
        // The cap turns a board that never ends into a failed assertion instead of an endless
        // loop.
        for (int frame = 0; frame < 600 && !result(); ++frame) step(1);
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(bandColours(), c.bands);
        // Bands share the width equally and are placed by their left edge: with three of them the
        // last starts at two thirds of the width.
        const float width = b->getContentSize().width / static_cast<float>(c.bands.size());
        const auto& bands = result()->background->getChildren();
        EXPECT_FLOAT_EQ(bands.back()->getPositionX(), width * static_cast<float>(c.bands.size() - 1));
        // The single tap that started the board is the whole score.
        EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(c.mode, c.sub), 0), 1);
    }
}

TEST_F(MultiTargetBoard, AWhiteTapInTripleEndsOnRedAndTripleJudgesEachFingerAlone) {
    auto* b = make<GameTriple>(kModeTriple);
    std::vector<Vec2> blacks;
    for (Sprite* tile : row(1))
        if (tile->getTag() == kTileBlack) blacks.push_back(at(tile));
    fingers({blacks[0], blacks[1], blacks[2]}); // one event: the single-touch listener takes each finger
    EXPECT_EQ(b->score, 3);
    // Row 1 is empty by now, so row 2 is the one in which a white tile counts.
    tap(at(firstWithTag(2, kTileWhite)));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultColour(), kRed);
}

TEST_F(MultiTargetBoard, TheBotKeepsUpWithTripleAtTopSpeed) {
    auto* b = make<GameTriple>(kModeTriple);
    b->acceleration = 0.5f; // at the ceiling within a second: a row every ~7.6 frames, three taps each
    AutoPlayer player;
    int framesAtTop = 0;
    // Ends after 600 frames at top speed, on a loss, or after 1200 frames in all.
    for (int frame = 0; frame < 1200 && framesAtTop < 600 && !b->gameOver; ++frame) {
        // The bot taps before the board moves, so it acts on the positions the last frame left.
        player.step();
        step(1);
        framesAtTop += b->started && b->currentSpeed >= b->maxSpeed;
    }
    EXPECT_FALSE(b->gameOver);
    // Tells a full run at top speed from one that merely used up its 1200 frames.
    EXPECT_EQ(framesAtTop, 600);
    // 600 frames at about 7.6 a row are some 79 rows, or about 237 taps, so 200 leaves a margin.
    EXPECT_GT(b->score, 200);
}
