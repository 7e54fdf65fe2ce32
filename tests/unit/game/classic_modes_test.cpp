// Courses of a fixed number of tiles against the clock: Classic, Colorful and Frozen.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "ModeFixture.h"
#include "game/GameClassic.h"
#include "game/GameColorful.h"
#include "game/GameFrozen.h"
#include "math/Random.h"
#include "particles/ParticleSystem.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

namespace {
// Six frames are a tenth of a second at 60 frames a second. The time checks below are computed
// from this constant, so it can change without rewriting them.
constexpr int kFramesBetweenTaps = 6;
}

// Plays whole courses through the simulated board and checks what they leave behind: the result
// screen, the stored best, the clock and the tiles. A test starts a mode, gives taps with frames
// run between them so that the board can slide, and then reads the layer's own fields. The result
// only appears after the last slide, so frames must run between the final tap and a look at the
// result.
class ClassicModes : public test::ModeFixture {
protected:
    /// Plays the course perfectly, one tap every six frames; answers the number of taps given.
    int playToTheEnd(int tapLimit = 400) {
        int taps = 0;
        while (!result() && taps < tapLimit) {
            // Only accepted taps are counted, so the answer can be compared with the course
            // length, or with that length plus the taps spent on ice.
            if (tapNext()) ++taps;
            runFrames(kFramesBetweenTaps);
        }
        runFrames(10);
        return taps;
    }
};

TEST_F(ClassicModes, TwentyFiveFinishesOnTheLastTapWithTheTimeAndTheSlide) {
    auto* classic = startMode<GameClassic>(kModeClassic, 0);
    ASSERT_TRUE(classic);
    EXPECT_EQ(*classic->scoreLabel->getDumpText(), "0.000\"");
    // The loop gives taps 1 to 24. The 25th stands outside it so that the state just before and
    // just after the finishing tap can be checked.
    for (int tap = 1; tap < 25; ++tap) {
        ASSERT_TRUE(tapNext()) << tap;
        runFrames(kFramesBetweenTaps);
    }
    EXPECT_EQ(result(), nullptr) << "24 taps do not finish a course of 25";
    ASSERT_TRUE(tapNext());
    EXPECT_EQ(result(), nullptr) << "the result waits for the slide";
    // Twelve frames are 0.2 s, enough for the 0.15 s slide, which takes nine.
    runFrames(12);
    GameOver* screen = result();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(classic->gameOver);
    EXPECT_EQ(screen->background->getColor(), Color3B(16, 77, 246));
    // 24 gaps of 6 frames from the first to the last tap, then the 0.15 s slide.
    const int expected = (24 * kFramesBetweenTaps * 1000) / 60 + 150;
    // For this run the expected value is 24 * 6 * 1000 / 60 + 150 = 2550 ms. The default of 0 is
    // far from that, so a best that was never stored fails the next check.
    const int scoreMs = KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeClassic, 0), 0);
    EXPECT_NEAR(scoreMs, expected, 1); // a millisecond cut off at most
    // The bound is 2450 ms: above the 2400 ms of the taps alone, below the 2550 ms with the slide.
    EXPECT_GT(scoreMs, 24 * kFramesBetweenTaps * 1000 / 60 + 50) << "the slide counts";
    // The best is stored in whole milliseconds while the formatter takes seconds, hence the
    // division.
    EXPECT_EQ(resultScoreText(), GameLayer::timeToCStr(scoreMs / 1000.0f));
    EXPECT_FALSE(classic->scoreLabel->isVisible());
    EXPECT_FALSE(tapNext()) << "no tile is left and touches are refused";
}

TEST_F(ClassicModes, AfterTheLastRowTheBoardOnlySlidesAndTheGreenBlockShowsAboveIt) {
    auto* classic = startMode<GameClassic>(kModeClassic, 0);
    ASSERT_TRUE(classic);
    // After 22 taps 25 rows have been generated, a lead of three. The 23rd tap is therefore the
    // first one with no further row to deal.
    for (int tap = 1; tap <= 22; ++tap) {
        ASSERT_TRUE(tapNext());
        runFrames(kFramesBetweenTaps);
    }
    EXPECT_EQ(classic->rowsGenerated, 25);
    EXPECT_EQ(classic->finishBlock, nullptr) << "the block comes with the first tap past the last row";
    ASSERT_TRUE(tapNext());
    runFrames(kFramesBetweenTaps + 4);
    EXPECT_EQ(classic->rowsGenerated, 25);
    ASSERT_NE(classic->finishBlock, nullptr);
    EXPECT_TRUE(classic->finishBlock->isVisible());
    EXPECT_EQ(classic->finishBlock->getColor(), Color3B(83, 215, 105));
    // The block lies 26 tile heights up, one more than the 25 rows generated. The lines below
    // reach the same height from the tiles themselves.
    EXPECT_FLOAT_EQ(classic->finishBlock->getPositionY(), 26 * classic->tileSize.height);
    float topOfLastRow = 0;
    for (Sprite* tile : classic->activeTiles) topOfLastRow = std::max(topOfLastRow, tile->getPositionY());
    // A tile's position is its centre, so half a height is added to get the top edge of the last
    // row, where the block must begin without a gap.
    EXPECT_FLOAT_EQ(topOfLastRow + classic->tileSize.height * 0.5f, classic->finishBlock->getPositionY());
    // Two taps later the course is done and the block fills the screen from its bottom edge.
    ASSERT_TRUE(tapNext());
    runFrames(kFramesBetweenTaps);
    ASSERT_TRUE(tapNext());
    runFrames(12);
    ASSERT_NE(result(), nullptr);
    // The block keeps its place inside tileNode and the node scrolls, so only the world position
    // tells where the block stands on the screen.
    const Vec2 blockBottom = classic->tileNode->convertToWorldSpace(classic->finishBlock->getPosition());
    EXPECT_NEAR(blockBottom.y, 0, 1e-2);
}

TEST_F(ClassicModes, RetryStartsTheClockAndTheCourseAfresh) {
    auto* classic = startMode<GameClassic>(kModeClassic, 0);
    ASSERT_TRUE(classic);
    playToTheEnd();
    ASSERT_NE(result(), nullptr);
    result()->again(nullptr);
    EXPECT_EQ(result(), nullptr);
    // The block is hidden, not removed, by a retry: the layer still holds it for the next finish.
    EXPECT_FALSE(classic->finishBlock->isVisible());
    EXPECT_EQ(classic->elapsedTime, 0);
    EXPECT_EQ(*classic->scoreLabel->getDumpText(), "0.000\"");
    // A second full run of exactly 25 taps shows that the row count and the progress were reset
    // along with the clock.
    EXPECT_EQ(playToTheEnd(), 25);
    EXPECT_NE(result(), nullptr);
}

TEST_F(ClassicModes, CourseLengthFollowsTheSubMode) {
    const struct {
        // Sub mode 7 lies outside the four listed lengths and gets 50, the same as sub mode 1.
        int subMode, course;
    } cases[] = {{0, 25}, {1, 50}, {2, 100}, {3, 200}, {7, 50}};
    for (const auto& c : cases) {
        auto* classic = startMode<GameClassic>(kModeClassic, c.subMode);
        ASSERT_TRUE(classic);
        EXPECT_EQ(classic->courseLength, c.course) << c.subMode;
        EXPECT_EQ(classic->progressTarget, c.course) << c.subMode;
    }
    // Classic gives 200 and 100 for these two sub modes, so the other modes do not share its
    // table.
    EXPECT_EQ(startMode<GameColorful>(kModeColorful, 3)->courseLength, 50);
    EXPECT_EQ(startMode<GameFrozen>(kModeFrozen, 2)->courseLength, 25);
}

TEST_F(ClassicModes, AWhiteTapFailsEveryCourseInRedWithMinusOne) {
    for (GameMode mode : {kModeClassic, kModeColorful, kModeFrozen}) {
        SCOPED_TRACE(MODE_NAMES[mode]);
        startMode(mode, 0);
        // Three good taps first, so that the failure hits a course already under way.
        for (int tap = 0; tap < 3; ++tap) {
            ASSERT_TRUE(tapNext());
            runFrames(kFramesBetweenTaps);
        }
        Sprite* white = whiteOfActiveRow();
        ASSERT_NE(white, nullptr);
        ASSERT_TRUE(tapWorld(worldOf(white)));
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(result()->background->getColor(), TILE_COLORS[3]);
        EXPECT_EQ(resultScoreText(), "Failed!");
        // The default of -5 comes back only if the key was never written; a stored 0 or -1 would
        // show up as a difference.
        EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(mode, 0).c_str(), -5), -5)
            << "a failed course stores no best";
    }
}

// Colorful ----------------------------------------------------------------------------------------------------

TEST_F(ClassicModes, ColorfulBlackTilesTakeBlinkColoursNeverTheChosenOnes) {
    // The choice has to be stored before the mode starts, because selectedColors is expected to be
    // filled as soon as the layer exists.
    KeyValueStore::instance().setStringForKey("SelectedColorKey", "16711680,255");
    auto* colorful = startMode<GameColorful>(kModeColorful, 0);
    ASSERT_TRUE(colorful);
    ASSERT_FALSE(colorful->selectedColors.empty());
    for (int i = 0; i < 30; ++i) colorful->newRow();
    // The slot is the distance of the found colour from the start of BLINK_COLORS, so this array
    // must have at least as many entries as that table.
    int seen[6] = {};
    for (Sprite* tile : colorful->activeTiles) {
        if (tile->getTag() == kTileStart) {
            EXPECT_EQ(tile->getColor(), TILE_COLORS[2]);
        } else if (tile->getTag() == kTileWhite) {
            EXPECT_EQ(tile->getColor(), TILE_COLORS[0]);
        } else if (tile->getTag() == kTileBlack) {
            const Color3B* found = std::find(std::begin(BLINK_COLORS), std::end(BLINK_COLORS), tile->getColor());
            ASSERT_NE(found, std::end(BLINK_COLORS)) << "not a blink colour";
            ++seen[found - BLINK_COLORS];
        }
    }
    // The colours are drawn at random, so four different ones are asked for rather than all six.
    EXPECT_GE(std::count_if(std::begin(seen), std::end(seen), [](int n) { return n > 0; }), 4);
}

TEST_F(ClassicModes, ColorfulFinishesOnFourBandsAndPauses) {
    auto* colorful = startMode<GameColorful>(kModeColorful, 0);
    ASSERT_TRUE(colorful);
    EXPECT_EQ(playToTheEnd(), 50);
    GameOver* screen = result();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->background->getChildrenCount(), 4u);
    const Color3B bands[4] = {{255, 154, 13}, {32, 175, 248}, {102, 219, 60}, {210, 108, 235}};
    // The bands are stacked from the bottom up: child i starts at i quarters of the height, so at
    // 0, 1/4, 1/2 and 3/4.
    const float quarter = colorful->getContentSize().height / 4;
    for (int i = 0; i < 4; ++i) {
        Node* band = screen->background->getChildren()[i].get();
        EXPECT_EQ(band->getColor(), bands[i]);
        EXPECT_FLOAT_EQ(band->getPositionY(), quarter * i);
    }
    // The time is read after the result is up. Thirty more frames would add half a second if the
    // layer were still updating.
    const float finalTime = colorful->elapsedTime;
    runFrames(30);
    EXPECT_EQ(colorful->elapsedTime, finalTime) << "the layer pauses, so the clock stops";
    EXPECT_FALSE(colorful->scoreLabel->isVisible());
    EXPECT_TRUE(colorful->scoreBackground->isVisible());
    EXPECT_GT(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeColorful, 0), 0), 0);
}

// Frozen ------------------------------------------------------------------------------------------------------

class FrozenMode : public ClassicModes {
protected:
    void SetUp() override {
        ClassicModes::SetUp();
        frozen = startMode<GameFrozen>(kModeFrozen, 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use
        // the pointer without checking it.
        ASSERT_TRUE(frozen);
    }
    // Not owned here: the layer lives and dies with its scene, so the pointer must be dropped once
    // another scene runs.
    GameFrozen* frozen = nullptr;
};

TEST_F(FrozenMode, AnIcedTileBreaksOnTheFirstTapAndScoresOnTheSecond) {
    frozen->nextIceInterval = 1; // the next row is an ice row
    ASSERT_TRUE(tapNext());
    runFrames(kFramesBetweenTaps);
    Sprite* iced = nullptr;
    for (Sprite* tile : frozen->activeTiles)
        if (tile->getTag() == kTileFrozen) iced = tile;
    ASSERT_NE(iced, nullptr);
    ASSERT_EQ(frozen->covers.pool.active.size(), 1u);
    Sprite* cover = frozen->covers.pool.active[0];
    // Tile and cover point at each other through their user data. Both directions are needed: the
    // tile finds the ice to break, the cover finds the tile it lies on.
    EXPECT_EQ(cover->getUserData(), iced);
    EXPECT_EQ(iced->getUserData(), cover);
    EXPECT_EQ(cover->getPosition(), iced->getPosition());
    EXPECT_TRUE(frozen->isTouchable(iced));
    // Only the lowest touchable tile is next in turn, so the rows below the ice are played off
    // first.
    while (frozen->getTouchableTile(0) != iced) {
        ASSERT_TRUE(tapNext());
        runFrames(kFramesBetweenTaps);
    }
    runFrames(12); // the last slide ends
    const int score = frozen->score;
    const Vec2 scroll = frozen->tileNode->convertToWorldSpace({0, 0});
    // Counted after the ordinary taps, whose notes would otherwise be taken for a sound of the
    // ice.
    const size_t soundsBefore = AudioEngine::instance().getRecords().size();
    ASSERT_TRUE(tapWorld(worldOf(iced)));
    EXPECT_EQ(frozen->score, score);
    EXPECT_EQ(iced->getTag(), kTileBlack);
    EXPECT_EQ(iced->getUserData(), nullptr);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(frozen->covers.pool.active.empty());
    ASSERT_NE(frozen->iceBurst, nullptr);
    EXPECT_TRUE(frozen->iceBurst->isVisible());
    EXPECT_EQ(frozen->iceBurst->getPosition(), iced->getPosition());
    runFrames(3);
    EXPECT_GT(frozen->iceBurst->getParticleCount(), 0);
    EXPECT_EQ(frozen->tileNode->convertToWorldSpace({0, 0}), scroll) << "breaking ice does not move the board";
    EXPECT_EQ(AudioEngine::instance().getRecords().size(), soundsBefore) << "breaking ice plays no note";
    // The same tile again: the first tap turned it from frozen to black, so this one is an
    // ordinary hit and scores.
    ASSERT_TRUE(tapWorld(worldOf(iced)));
    EXPECT_EQ(frozen->score, score + 1);
}

TEST_F(FrozenMode, IceRowsComeEveryFiveToFourteenRows) {
    std::vector<int> gaps;
    int rowsSinceIce = 0;
    for (int row = 0; row < 600; ++row) {
        // An ice row is recognised by the pool growing across one newRow call, without relying on
        // the mode's own counter.
        const size_t before = frozen->covers.pool.active.size();
        frozen->newRow();
        ++rowsSinceIce;
        if (frozen->covers.pool.active.size() == before) continue;
        // An ice row: one covered black tile, every other tile white.
        int frozenTiles = 0, whites = 0;
        // New tiles are appended to activeTiles, so the last four are the row just dealt, one for
        // each column.
        for (size_t i = frozen->activeTiles.size() - 4; i < frozen->activeTiles.size(); ++i) {
            frozenTiles += frozen->activeTiles[i]->getTag() == kTileFrozen;
            whites += frozen->activeTiles[i]->getTag() == kTileWhite;
        }
        EXPECT_EQ(frozenTiles, 1);
        EXPECT_EQ(whites, 3);
        gaps.push_back(rowsSinceIce);
        rowsSinceIce = 0;
    }
    // With gaps of at most 14, 600 rows hold at least 42 ice rows. That many draws make it very
    // likely that both ends of the range, 5 and 14, turn up.
    ASSERT_GT(gaps.size(), 30u);
    EXPECT_EQ(*std::min_element(gaps.begin(), gaps.end()), 5);
    EXPECT_EQ(*std::max_element(gaps.begin(), gaps.end()), 14);
}

TEST_F(FrozenMode, RetryReturnsEveryCoverAndTheBoardHasNoIceAtFirst) {
    for (int i = 0; i < 40; ++i) frozen->newRow();
    const size_t peak = frozen->covers.pool.active.size();
    ASSERT_GT(peak, 2u);
    // Taken before the reload. Refilling the board to the same peak must then add no child to the
    // layer, which proves that the covers come from the free list.
    const size_t coversMade = frozen->covers.layer->getChildrenCount();
    frozen->reload();
    EXPECT_TRUE(frozen->covers.pool.active.empty());
    for (Sprite* cover : frozen->covers.pool.free) {
        EXPECT_FALSE(cover->isVisible());
        EXPECT_EQ(cover->getUserData(), nullptr);
    }
    for (Sprite* tile : frozen->activeTiles) {
        EXPECT_NE(tile->getTag(), kTileFrozen);
        EXPECT_EQ(tile->getUserData(), nullptr);
    }
    EXPECT_GE(frozen->nextIceInterval, 5);
    EXPECT_LE(frozen->nextIceInterval, 14);
    while (frozen->covers.pool.active.size() < peak) frozen->newRow();
    EXPECT_EQ(frozen->covers.layer->getChildrenCount(), coversMade) << "covers are reused";
}

TEST_F(FrozenMode, ACoverFillsOneTileAndLeavesWithItsTile) {
    frozen->nextIceInterval = 1;
    frozen->newRow();
    ASSERT_EQ(frozen->covers.pool.active.size(), 1u);
    Sprite* cover = frozen->covers.pool.active[0];
    EXPECT_NEAR(cover->getBoundingBox().size.width, frozen->tileSize.width, 1e-2);
    EXPECT_NEAR(cover->getBoundingBox().size.height, frozen->tileSize.height, 1e-2);
    // The tile is recycled, not the cover: the cover has to follow through the link.
    frozen->recycleTile(static_cast<Node*>(cover->getUserData()));
    EXPECT_TRUE(frozen->covers.pool.active.empty());
    EXPECT_EQ(frozen->covers.pool.free.front(), cover);
    frozen->recycleCover(cover); // a second return must not list it twice
    EXPECT_EQ(std::count(frozen->covers.pool.free.begin(), frozen->covers.pool.free.end(), cover), 1);
}

TEST_F(FrozenMode, PlayedToTheEndEachIceRowCostsOneMoreTapAndTheResultIsIce) {
    frozen->shortestIceInterval = 2; // more ice in a course of 25
    frozen->longestIceInterval = 4;
    int iceRows = 0;
    int taps = 0;
    while (!result() && taps < 200) {
        Sprite* next = frozen->getTouchableTile(0);
        // Counted while the tile is still frozen. The first tap turns it black, so the next pass
        // does not count the same row again.
        if (next && next->getTag() == kTileFrozen) ++iceRows;
        if (tapNext()) ++taps;
        runFrames(kFramesBetweenTaps);
    }
    runFrames(10);
    ASSERT_NE(result(), nullptr);
    EXPECT_GT(iceRows, 3);
    // With five ice rows, for example, the course takes 30 taps, yet the score stays at 25 because
    // breaking ice scores nothing.
    EXPECT_EQ(taps, 25 + iceRows);
    EXPECT_EQ(frozen->score, 25);
    // The cast is null when the background is not a sprite; here it must be one, since the result
    // shows a picture.
    auto* background = dynamic_cast<Sprite*>(result()->background);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background->getTexture(), nullptr);
    EXPECT_NE(background->getTexture()->getPath().find("IceBlockBig.png"), std::string::npos);
    EXPECT_GT(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeFrozen, 0), 0), 0);
}

TEST_F(FrozenMode, TheIcePictureLeavesTheCacheWithTheMode) {
    TextureCache& cache = Director::instance().getTextureCache();
    EXPECT_NE(cache.getTextureForKey("IceBlock.png"), nullptr);
    Director::instance().runWithScene(Scene::create()); // the frozen layer goes with its scene
    frozen = nullptr;
    runFrames(2);
    EXPECT_EQ(cache.getTextureForKey("IceBlock.png"), nullptr);
}

TEST_F(ClassicModes, EverySeedDealsItsOwnCourseAndEveryColumnItsShare) {
    // The black columns of the first 25 rows, dealt after a reseed and a new game, for 1,000 seeds.
    constexpr int kSeeds = 1000, kRows = 25;
    auto* classic = startMode<GameClassic>(kModeClassic, 0);
    ASSERT_TRUE(classic);
    std::set<std::string> courses;
    std::array<int, 4> perColumn{};
    for (int seed = 0; seed < kSeeds; ++seed) {
        // The reseed must come before the reload, which already draws the columns of the first
        // rows from the shared generator.
        Random::shared().reseed(static_cast<uint64_t>(seed));
        classic->reload();
        std::string course;
        // The index walks through the tiles and a row is dealt whenever it reaches the end, so it
        // stays in range until 25 black tiles are found.
        for (size_t i = 0; course.size() < kRows; ++i) {
            if (i == classic->activeTiles.size()) classic->newRow();
            if (classic->activeTiles[i]->getTag() != kTileBlack) continue;
            // Tiles are stored row by row, so the remainder is the column: with four columns,
            // index 6 is column 2 of the second row.
            const int column = static_cast<int>(i) % classic->columns;
            course += static_cast<char>('0' + column);
            ++perColumn[static_cast<size_t>(column)];
        }
        courses.insert(course);
    }
    // Four columns over 25 rows allow 4^25 courses, about 10^15, so repeats among 1,000 seeds
    // point to seeds that are not told apart.
    EXPECT_GE(courses.size(), 990u);
    // Of 25,000 black tiles each column should get about 6,250; the tolerance allows 5,750 to
    // 6,750.
    for (int count : perColumn) EXPECT_NEAR(count / double(kSeeds * kRows), 0.25, 0.02);
}
