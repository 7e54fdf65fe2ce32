// Surprise: rows of surprise blocks, the bonus each opened block adds, BOMB's hidden bomb, the points on every
// end of a run, the blocks after a retry and the bot; the pop-up markers its bonuses (and dropped tiles) use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "TileModeFixture.h"
#include "audio/AudioEngine.h"
#include "game/AutoPlayer.h"
#include "game/GameSurprise.h"
#include "game/PopUpMarkers.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "storage/KeyValueStore.h"

using namespace eng;

namespace {
constexpr int kNormal = 0;
constexpr int kBomb = GameSurprise::kSubModeBomb;

/// The picture file `sprite` shows ("sp2_2.png"), or empty.
std::string pictureOf(const Sprite* sprite) {
    // A null sprite and a sprite without a texture both give an empty name, so a comparison fails
    // plainly instead of crashing.
    const Texture* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) return "";
    const std::string& path = texture->getPath();
    // A path without a slash comes back whole, since npos + 1 wraps around to 0.
    return path.substr(path.find_last_of('/') + 1);
}
} // namespace

// Fixture for boards with surprise rows. Tests force such a row with addSurpriseRow, clear the way
// to it with tapBlackTilesBelow, and then tap a block or open it with a chosen draw. A block is a
// tile with a cover sprite linked to it, and the cover's first child is the overlay that hides the
// content. The checks read tags, covers and overlays as well as the two counters, score for tiles
// and points for tiles plus bonuses.
class SurpriseBoard : public test::TileModeFixture {
protected:
    GameSurprise* makeSurprise(int sub) { return make<GameSurprise>(kModeSurprise, sub); }
    // Valid only after makeSurprise, because the cast is unchecked.
    GameSurprise* board() { return static_cast<GameSurprise*>(board_); }
    /// Makes the next row a surprise row and answers its index.
    int addSurpriseRow() {
        // With the counter at 0 and an interval of 1, the very next row has to be a surprise row,
        // whatever was drawn before.
        board()->rowsSinceSurprise = 0;
        board()->nextSurpriseInterval = 1;
        board()->newRow();
        return rowCount() - 1;
    }
    /// Taps the black tile of every row below `r`, lowest first (the first tap starts the board).
    void tapBlackTilesBelow(int r) {
        // Rows without a black tile, such as spent ones and surprise rows, are passed over. A
        // failed assertion leaves only this helper, not the test that called it.
        for (int below = 0; below < r; ++below)
            if (Sprite* black = firstWithTag(below, kTileBlack)) {
                ASSERT_TRUE(tapWorld(worldOf(black)));
            }
    }
    /// Every frame, taps the black tiles that have come down to the middle and leaves the blocks alone.
    void playBlackTilesOnly(int frames) {
        for (int i = 0; i < frames && !board_->gameOver; ++i) {
            // convert gives the height on the board; waiting for the lower half means each tile is
            // tapped only after it has scrolled down.
            for (Sprite* tile : board_->activeTiles)
                if (tile->getTag() == kTileBlack && board_->convert(tile->getPosition()).y < board_->getContentSize().height / 2)
                    board_->touch(tile);
            step(1);
        }
    }
    void playWithBot(int frames) {
        // Every call starts with a fresh bot.
        AutoPlayer player;
        ModeFixture::playWithBot(player, frames);
    }
    static Sprite* coverOf(Sprite* tile) { return static_cast<Sprite*>(CoverPool::coverOf(tile)); }
    // Answers null for a tile without a cover and for a cover without children, so callers assert
    // on it before use.
    static Node* overlayOf(Sprite* tile) {
        Sprite* cover = coverOf(tile);
        return cover && !cover->getChildren().empty() ? cover->getChildren().front().get() : nullptr;
    }
};

TEST_F(SurpriseBoard, SurpriseRowsComeFiveToFourteenRowsApartAndCoverTheWholeRow) {
    for (int sub : {kNormal, kBomb}) {
        // Interval and bomb column are random, so several games are tried for each sub-mode.
        for (int game = 0; game < 10; ++game) {
            SCOPED_TRACE(sub);
            auto* b = makeSurprise(sub);
            ASSERT_GE(b->nextSurpriseInterval, 5);
            ASSERT_LT(b->nextSurpriseInterval, 15);
            const int interval = b->nextSurpriseInterval;
            // With an interval of 5 this makes 4 rows, and the call after the check makes the
            // fifth, the first with blocks.
            for (int i = 1; i < interval; ++i) b->newRow();
            EXPECT_TRUE(b->surprises.pool.active.empty()) << "no block before the interval is over";
            b->newRow();
            const int r = rowCount() - 1;
            int blocks = 0, bombs = 0;
            for (Sprite* tile : row(r)) {
                blocks += tile->getTag() == kTileSurprise;
                bombs += tile->getTag() == kTileBomb;
                Sprite* cover = coverOf(tile);
                ASSERT_NE(cover, nullptr);
                // The tile finds its cover through CoverPool and the cover finds its tile through
                // its user data; both directions must agree.
                EXPECT_EQ(cover->getUserData(), tile) << "linked both ways";
                EXPECT_TRUE(cover->isVisible());
                EXPECT_EQ(tile->getColor(), TILE_COLORS[kTileWhite]);
                ASSERT_NE(overlayOf(tile), nullptr);
                EXPECT_TRUE(overlayOf(tile)->isVisible());
                const bool bomb = tile->getTag() == kTileBomb;
                EXPECT_EQ(overlayOf(tile)->getOpacity(), bomb ? 200 : 255) << "the bomb shows faintly through";
                EXPECT_EQ(pictureOf(cover), bomb ? "sp_bomb.png" : "sp2_2.png");
                EXPECT_EQ(cover->getTextureRect().origin.y > 0, bomb) << "a bomb shows the middle of its picture";
            }
            // The bomb takes the place of one block, so the row is full either way.
            EXPECT_EQ(blocks, sub == kBomb ? b->columns - 1 : b->columns);
            EXPECT_EQ(bombs, sub == kBomb ? 1 : 0);
            // The surprise row restarts the count towards the next one.
            EXPECT_LT(b->rowsSinceSurprise, 1);
        }
    }
}

TEST_F(SurpriseBoard, BombIsTheFasterBoardUnderTheSameCeiling) {
    const struct {
        int sub;
        float start, max, acceleration;
    } cases[] = {{kNormal, 15, 25, 0.005f}, {kBomb, 20, 25, 0.01f}};
    for (const auto& c : cases) {
        auto* b = makeSurprise(c.sub);
        // Below this height the speeds would be scaled down and the table's plain values would not
        // apply.
        ASSERT_GE(b->tileSize.height, 284) << "tall tiles: no scaling";
        EXPECT_FLOAT_EQ(b->startSpeed, c.start) << c.sub;
        EXPECT_FLOAT_EQ(b->maxSpeed, c.max) << c.sub;
        EXPECT_FLOAT_EQ(b->acceleration, c.acceleration) << c.sub;
    }
}

TEST_F(SurpriseBoard, BonusDrawsHaveTheWeightsEightEightFourThree) {
    ASSERT_EQ(GameSurprise::kTotalWeight, 23);
    std::array<int, 4> drawn{};
    for (int draw = 0; draw < GameSurprise::kTotalWeight; ++draw) {
        const GameSurprise::BonusDraw d = GameSurprise::bonusForDraw(draw);
        ASSERT_GE(d.bonus, 0);
        // Checked before the bonus is used as an index into the four counters.
        ASSERT_LT(d.bonus, 4);
        // The counter holds how often this bonus has come up so far, which must equal the picture
        // number of the current draw.
        EXPECT_EQ(d.picture, drawn[d.bonus]++) << "each prize picture once, in order";
    }
    EXPECT_EQ(drawn, (std::array<int, 4>{8, 8, 4, 3}));
    // The edges between the bonuses.
    const struct {
        // Draws 0 to 7 give 2 points, 8 to 15 give 5, 16 to 19 give 10 and 20 to 22 give 20. The
        // picture is the draw minus the first of its range, so 19 gives 19 - 16 = 3.
        int draw, points, picture;
    } edges[] = {{0, 2, 0}, {7, 2, 7}, {8, 5, 0}, {15, 5, 7}, {16, 10, 0}, {19, 10, 3}, {20, 20, 0}, {22, 20, 2}};
    for (const auto& e : edges) {
        const GameSurprise::BonusDraw d = GameSurprise::bonusForDraw(e.draw);
        EXPECT_EQ(GameSurprise::kBonuses[d.bonus].points, e.points) << e.draw;
        EXPECT_EQ(d.picture, e.picture) << e.draw;
    }
}

TEST_F(SurpriseBoard, EachBonusIsCreditedOnceAndLeavesTheRowInert) {
    const struct {
        int draw, points;
        const char* prize;
        const char* popup;
    } cases[] = {{0, 2, "sp2_0.png", "addNum2.png"},   {15, 5, "sp5_7.png", "addNum5.png"},
                 {19, 10, "sp10_3.png", "addNum10.png"}, {22, 20, "sp20_2.png", "addNum20.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prize);
        auto* b = makeSurprise(kNormal);
        const int r = addSurpriseRow();
        // Clears the rows underneath, so the surprise row is the next one in play.
        tapBlackTilesBelow(r);
        const int points = b->points, tiles = b->score;
        ASSERT_EQ(points, tiles) << "a black tile is a point";
        Sprite* opened = row(r)[1];
        // A fixed draw replaces the random one, so points and pictures can be foretold.
        b->openSurprise(opened, c.draw);
        EXPECT_EQ(b->points, points + c.points);
        EXPECT_EQ(b->score, tiles) << "a bonus is no tile";
        EXPECT_EQ(*b->scoreLabel->getDumpText(), std::to_string(points + c.points));
        EXPECT_EQ(pictureOf(coverOf(opened)), c.prize);
        // Opening one block marks the whole row as tapped, which is why a second block cannot pay
        // out.
        for (Sprite* tile : row(r)) EXPECT_EQ(tile->getTag(), kTileTapped);
        bool popped = false;
        for (const auto& child : b->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child.get());
            // The pop-up is a direct child of the board at z-order 3; the picture tells it apart
            // from other sprites there.
            popped |= sprite && sprite->getLocalZOrder() == 3 && pictureOf(sprite) == c.popup;
        }
        EXPECT_TRUE(popped) << "the bonus pops up";
        // The other blocks of the row are spent: a tap on one is nobody's business (with a row to play above,
        // or the board would take the tap as the end of a course).
        b->newRow();
        EXPECT_FALSE(tapWorld(at(row(r)[2])));
        EXPECT_EQ(b->points, points + c.points);
        EXPECT_EQ(result(), nullptr);
    }
}

TEST_F(SurpriseBoard, TappedBlocksOpenSilentlyWithEveryBonusAboutAsOftenAsItsWeight) {
    auto* b = makeSurprise(kNormal);
    tapNext(); // started: the board's own rows are done with
    AudioEngine::instance().clearRecords();
    std::array<int, 4> won{};
    // 40 times the total weight of 23, so the expected counts are whole: 320, 320, 160 and 120.
    // The accepted band for the last is 84 to 156.
    constexpr int kOpened = 920;
    for (int i = 0; i < kOpened; ++i) {
        // In this sub-mode no tile of the row is a bomb, so the first one will do.
        Sprite* block = row(addSurpriseRow())[0];
        const int before = b->points;
        b->touch(block);
        // The draw is not visible from outside, so the bonus is recognised by the points it added.
        const int gained = b->points - before;
        int kind = 0;
        while (kind < 4 && GameSurprise::kBonuses[kind].points != gained) ++kind;
        // Reaching 4 means that the gain matches no bonus at all.
        ASSERT_LT(kind, 4) << "gained " << gained;
        ++won[kind];
    }
    EXPECT_TRUE(AudioEngine::instance().getRecords().empty()) << "opening plays no touch sound";
    for (int kind = 0; kind < 4; ++kind) {
        const double expected = kOpened * GameSurprise::kBonuses[kind].weight / 23.0;
        EXPECT_GT(won[kind], 0.7 * expected) << kind;
        EXPECT_LT(won[kind], 1.3 * expected) << kind;
    }
}

TEST_F(SurpriseBoard, BlocksAndTheBombAreHitAtTheirOwnSize) {
    for (int sub : {kNormal, kBomb}) {
        SCOPED_TRACE(sub);
        auto* b = makeSurprise(sub);
        const int r = addSurpriseRow();
        tapBlackTilesBelow(r);
        Sprite* target = sub == kBomb ? firstWithTag(r, kTileBomb) : row(r)[0];
        // Kept so that the same check serves the block and the bomb.
        const int tag = target->getTag();
        // Below the tile, within the doubled height that catches a black tile's low taps.
        tapWorld(at(target, 0, -0.7f));
        EXPECT_EQ(target->getTag(), tag) << "neither a block nor the bomb is hit from below its box";
        // A hit test that stretched the tile for low taps must not leave it stretched.
        EXPECT_EQ(target->getScaleY(), b->tileScale.y);
        EXPECT_EQ(result(), nullptr);
        if (sub == kNormal) {
            // The offset counts in tile heights from the centre, so the edge is at -0.5: -0.4 is
            // inside and -0.7 was outside.
            EXPECT_TRUE(tapWorld(at(target, 0, -0.4f)));
            EXPECT_EQ(target->getTag(), kTileTapped);
        }
    }
}

TEST_F(SurpriseBoard, ATapInsideABlockBesideTheBombOpensThatBlock) {
    // The block right of the bomb: the walk meets the bomb first, so a widened bomb would take the tap.
    GameSurprise* b = nullptr;
    Sprite* bomb = nullptr;
    int r = 0;
    // A bomb in the last column has no right-hand neighbour, so new games are started until it
    // stands elsewhere.
    for (int game = 0; game < 20 && !bomb; ++game) {
        b = makeSurprise(kBomb);
        r = addSurpriseRow();
        Sprite* found = firstWithTag(r, kTileBomb);
        if (found && found != row(r).back()) bomb = found;
    }
    ASSERT_NE(bomb, nullptr) << "no bomb outside the last column in 20 games";
    tapBlackTilesBelow(r);
    // The next tile in the row; the search above made sure there is one.
    Sprite* block = *(std::find(row(r).begin(), row(r).end(), bomb) + 1);
    ASSERT_EQ(block->getTag(), kTileSurprise);
    const int points = b->points;
    // Sets the near-miss allowance to its widest, so a tap this close to the bomb has every chance
    // of being given to the wrong tile.
    b->slackCount = 0;
    b->slackLimit = 4; // the most forgiving moment of the near-miss rule
    // 10 units inside the block's edge towards the bomb.
    ASSERT_TRUE(tapWorld(at(block, -(0.5f - 10 / b->tileSize.width))));
    EXPECT_EQ(result(), nullptr) << "the bomb stayed shut";
    EXPECT_FALSE(b->gameOver);
    EXPECT_EQ(block->getTag(), kTileTapped);
    EXPECT_GT(b->points, points);
}

TEST_F(SurpriseBoard, BombEndsTheRunAtOnceInRed) {
    auto* b = makeSurprise(kBomb);
    const int r = addSurpriseRow();
    tapBlackTilesBelow(r);
    Sprite* bomb = firstWithTag(r, kTileBomb);
    ASSERT_NE(bomb, nullptr);
    ASSERT_TRUE(tapWorld(at(bomb)));
    // No frame is stepped in between: the result must exist as soon as the tap returns.
    ASSERT_NE(result(), nullptr);
    EXPECT_TRUE(b->gameOver);
    EXPECT_EQ(resultColour(), TILE_COLORS[3]);
    EXPECT_FALSE(overlayOf(bomb)->isVisible()) << "the bomb is uncovered";
}

TEST_F(SurpriseBoard, SurpriseRowsPassUntouchedWithoutEndingTheRun) {
    for (int sub : {kNormal, kBomb}) {
        SCOPED_TRACE(sub);
        auto* b = makeSurprise(sub);
        tapNext();
        int passed = 0;
        // Runs until two surprise rows have gone by, or for 40 s at most.
        for (int frame = 0; frame < 60 * 40 && passed < 2; ++frame) {
            // Only entries added during this frame are looked at, so no passing is counted twice.
            const size_t missedBefore = b->missedTiles.size();
            playBlackTilesOnly(1);
            for (size_t i = missedBefore; i < b->missedTiles.size(); ++i)
                passed += b->missedTiles[i]->getTag() == kTileSurprise || b->missedTiles[i]->getTag() == kTileBomb;
        }
        EXPECT_EQ(passed, 2) << "two surprise rows left the screen unopened";
        EXPECT_FALSE(b->gameOver);
        EXPECT_EQ(result(), nullptr);
    }
}

// Every way a run ends shows the points (tiles plus bonuses) and keeps them as the best, never the tiles alone.
TEST_F(SurpriseBoard, EveryEndOfARunPassesThePoints) {
    const struct {
        const char* path;
        int sub;
    } cases[] = {{"white tap", kNormal},
                 {"missed black tile", kNormal},
                 {"pulled back after a miss", kBomb},
                 {"bomb", kBomb},
                 {"white tap", kBomb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A best left by an earlier case could be higher than this run's points and hide a missing
        // save.
        KeyValueStore::instance().setIntegerForKey(bestScoreKey(kModeSurprise, c.sub), 0);
        auto* b = makeSurprise(c.sub);
        const int r = addSurpriseRow();
        tapBlackTilesBelow(r);
        Sprite* block = firstWithTag(r, kTileSurprise);
        b->openSurprise(block, 22); // +20
        b->newRow();
        const int points = b->points;
        ASSERT_EQ(points, b->score + 20);
        const std::string path = c.path;
        if (path == "white tap") {
            ASSERT_TRUE(tapWorld(at(firstWithTag(rowCount() - 1, kTileWhite))));
        } else if (path == "missed black tile") {
            // Ten seconds without a tap let the fresh row's black tile leave the screen.
            step(60 * 10);
        } else if (path == "pulled back after a miss") {
            // Starts the pull-back directly, and the frames after it let the pull-back finish.
            b->back(firstWithTag(rowCount() - 1, kTileBlack));
            step(30);
        } else {
            const int bombRow = addSurpriseRow();
            // This also taps the black tile of the row added above, which adds a point; hence the
            // new reading of the points below.
            tapBlackTilesBelow(bombRow); // the rows below are spent: the bomb row is the one in play
            ASSERT_TRUE(tapWorld(at(firstWithTag(bombRow, kTileBomb))));
        }
        ASSERT_NE(result(), nullptr);
        const int shown = b->points; // the bomb path taps one more black tile first
        EXPECT_GE(shown, points);
        EXPECT_EQ(resultScoreText(), std::to_string(shown));
        EXPECT_EQ(*b->scoreLabel->getDumpText(), std::to_string(shown)) << "the label and the result agree";
        step(60); // the result screen keeps the best once it shows
        expectOneResultKeeping(shown);
    }
}

TEST_F(SurpriseBoard, ARetryLeavesNoBlockOfTheLastGameAndReusedBlocksAreClosed) {
    auto* b = makeSurprise(kBomb);
    const int r = addSurpriseRow();
    tapBlackTilesBelow(r);
    // Remembers the cover and not the tile, because the cover is what goes back to the pool.
    Sprite* prize = coverOf(firstWithTag(r, kTileSurprise));
    // The cover's user data leads back to its tile. Draw 16 is the first of the 10-point bonuses.
    b->openSurprise(static_cast<Sprite*>(prize->getUserData()), 16);
    addSurpriseRow();
    // One cover per column for each of the two surprise rows.
    ASSERT_EQ(b->surprises.pool.active.size(), 2u * b->columns);
    b->reload();
    EXPECT_TRUE(b->surprises.pool.active.empty());
    EXPECT_EQ(b->points, 0);
    for (Sprite* cover : b->surprises.pool.free) {
        EXPECT_FALSE(cover->isVisible());
        // A stale link would let a pooled cover act on a tile of the new game.
        EXPECT_EQ(cover->getUserData(), nullptr);
    }
    // Tiles are checked as well as covers, since either side could keep the link or the tag.
    for (Sprite* tile : b->activeTiles) {
        EXPECT_EQ(CoverPool::coverOf(tile), nullptr);
        EXPECT_NE(tile->getTag(), kTileSurprise);
        EXPECT_NE(tile->getTag(), kTileBomb);
    }
    // The former prize and the former bomb come back as closed blocks.
    const int again = addSurpriseRow();
    // Unless the opened cover is in use again, the checks below would not show that a reused one
    // was closed.
    ASSERT_NE(std::find(b->surprises.pool.active.begin(), b->surprises.pool.active.end(), prize), b->surprises.pool.active.end())
        << "the opened block is reused first";
    for (Sprite* tile : row(again)) {
        if (tile->getTag() == kTileBomb) continue;
        Sprite* cover = coverOf(tile);
        EXPECT_EQ(pictureOf(cover), "sp2_2.png");
        // The bomb shifts its picture rectangle, so the origin shows whether that shift was
        // undone.
        EXPECT_EQ(cover->getTextureRect().origin, Vec2(0, 0));
        EXPECT_EQ(cover->getColor(), Color3B::WHITE) << "no bomb tint left";
        EXPECT_EQ(overlayOf(tile)->getOpacity(), 255);
        EXPECT_TRUE(overlayOf(tile)->isVisible());
    }
}

TEST_F(SurpriseBoard, BotOpensEveryRowNeverTouchesTheBombAndPlaysAMinuteAtTheCeiling) {
    for (int sub : {kNormal, kBomb}) {
        SCOPED_TRACE(sub);
        auto* b = makeSurprise(sub);
        // A steeper acceleration brings the board to its maximum speed within the minute played.
        b->acceleration *= 20;
        int rowsMade = 0, opened = 0;
        bool letPass = false;
        AutoPlayer player;
        for (int i = 0; i < 60 * 60 && !b->gameOver; ++i) {
            // Both are read before the bot acts, so the comparisons below show what this one frame
            // changed.
            const int rowsSince = b->rowsSinceSurprise, bonus = b->points - b->score;
            player.step();
            step(1);
            // The row counter falls only when a surprise row has just been made.
            rowsMade += b->rowsSinceSurprise < rowsSince;
            // Points minus score is the sum of the bonuses, so it grows just when a block is
            // opened.
            opened += b->points - b->score > bonus;
            letPass |= !b->missedTiles.empty();
        }
        EXPECT_FALSE(b->gameOver);
        EXPECT_FALSE(letPass) << "no tile and no block let pass";
        // Exact equality: the speed stops at the maximum and does not overshoot it.
        EXPECT_EQ(b->currentSpeed, b->maxSpeed);
        EXPECT_GT(rowsMade, 10);
        EXPECT_GE(opened, rowsMade - 1) << "every row opened but one still coming down";
    }
}

TEST_F(SurpriseBoard, BotMissNEndsOnThePointsAndKeepsThemAsTheBest) {
    for (int sub : {kNormal, kBomb}) {
        SCOPED_TRACE(sub);
        auto* b = makeSurprise(sub);
        // Makes the bot miss on purpose after 40 tiles, so the run ends within the 90 s allowed.
        AutoPlayer::setMissAfter(40);
        playWithBot(60 * 90);
        ASSERT_NE(result(), nullptr);
        EXPECT_GE(b->points, 40);
        EXPECT_GT(b->points, b->score) << "bonuses were won on the way";
        step(60); // the result screen keeps the best once it shows
        expectOneResultKeeping(b->points);
    }
}

TEST_F(SurpriseBoard, PopUpMarkersLeaveTheirLayerAfterThePopAndServeTheNextOne) {
    makeSurprise(kNormal);
    // A layer of its own, so its child count is the number of markers popping.
    Node* layer = Node::create();
    board_->getParent()->addChild(layer);
    TextureCache& cache = Director::instance().getTextureCache();
    Texture* two = cache.addImage("addNum2.png");
    Texture* twenty = cache.addImage("addNum20.png");
    ASSERT_TRUE(two && twenty);
    PopUpMarkers markers;
    Sprite* first = markers.take(two);
    first->setPosition(10, 20);
    markers.pop(first, layer, 3);
    Sprite* second = markers.take(twenty);
    // Handing the same sprite out twice would change the picture of a pop that is still on screen.
    EXPECT_NE(second, first) << "a marker still popping is not handed out";
    markers.pop(second, layer, 3);
    EXPECT_EQ(first->getParent(), layer);
    EXPECT_EQ(first->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(first->getScaleX(), 0.1f);
    // 15 frames are 0.25 s.
    step(15); // past the 0.2-s rise, in the pause
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.5f);
    EXPECT_EQ(first->getPosition(), Vec2(10, 20));
    // 45 frames in all, or 0.75 s; the second marker started in the same frame and is gone as
    // well.
    step(30); // past the 0.7 s of the whole pop
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);

    Sprite* again = markers.take(twenty);
    EXPECT_TRUE(again == first || again == second) << "a marker that has gone serves the next pop";
    EXPECT_EQ(pictureOf(again), "addNum20.png");
    // The marker last showed another picture, so its size has to follow the new texture.
    EXPECT_EQ(again->getContentSize(), twenty->getContentSize());
    markers.pop(again, layer, 3);
    EXPECT_EQ(again->getParent(), layer);
    // The earlier pop left this sprite at another scale, so pop must set the starting scale
    // itself.
    EXPECT_FLOAT_EQ(again->getScaleX(), 0.1f) << "the pop starts over";
    step(15);
    EXPECT_FLOAT_EQ(again->getScaleX(), 1.5f);
    // The last marker is still popping; the layer leaves the scene before the local PopUpMarkers
    // goes out of scope.
    layer->removeFromParent();
}
