// Sweep's rules: the grid and its slides, picking and dragging, SAME and MIRROR matches, the sinking target,
// and the quick-touch cases around a slide: a sliding block, a match while another block slides, a slide
// that lands after the end.
#include <gtest/gtest.h>

#include <vector>

#include "MiniGameFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameSweep.h"
#include "game/GridNode.h"
#include "math/Random.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

namespace {
constexpr int kSlideFrames = 18; // 0.3 s
constexpr int kFadeFrames = 36;  // 0.3 s out, 0.3 s in
constexpr int kDescentFrames = 300;
} // namespace

class Sweep : public test::MiniGameFixture {
protected:
    void startSweep(int subMode) {
        game = start<GameSweep>(kModeSweep, subMode);
        ASSERT_NE(game, nullptr);
    }
    void SetUp() override {
        MiniGameFixture::SetUp();
        startSweep(GameSweep::kSame);
    }
    /// Columns (bottom row first) as the cells of a grid, one block per row.
    static std::vector<int> cells(int c0, int c1, int c2) { return {c0, 3 + c1, 6 + c2}; }
    void deal(std::vector<int> player, std::vector<int> target) {
        game->playerGrid->repositionNode(player);
        game->targetGrid->repositionNode(target);
    }
    Vec2 cellAt(int index) const {
        return game->playerGrid->convertToWorldSpace(game->playerGrid->getNodePosition(index));
    }
    /// Presses cell `from`, drags into cell `to`, lifts: one quick touch.
    void drag(int from, int to, int finger = 0) {
        down(finger, cellAt(from));
        move(finger, cellAt(to));
        up(finger, cellAt(to));
    }
    std::vector<int> player() const { return game->playerGrid->getNodeIndex(); }
    /// The grid's invariant: three blocks, the k-th in row k, each on its cell.
    void expectOneBlockPerRow(const GridNode* grid) const {
        const std::vector<int> indices = grid->getNodeIndex();
        ASSERT_EQ(indices.size(), 3u);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(indices[row] / 3, row);
            const Node* block = grid->nodes.at(indices[row]);
            EXPECT_EQ(block->getPosition(), grid->getNodePosition(indices[row]));
        }
    }
    GameSweep* game = nullptr;
};

TEST_F(Sweep, GridCellsAndTouches) {
    GridNode* grid = game->playerGrid;
    EXPECT_EQ(grid->getContentSize(), (Size{240, 240}));
    EXPECT_EQ(grid->getPosition(), (Vec2{winSize().width * 0.5f - 120, 150}));
    EXPECT_EQ(grid->getNodePosition(5), (Vec2{200, 120}));
    const Vec2 origin = grid->getPosition();
    struct Case {
        Vec2 at;
        int cell;
    } cases[] = {
        {{0, 0}, 0},         {{79.9f, 79.9f}, 0}, {{80, 0}, 1},   {{239, 239}, 8},
        {{240, 10}, -1},     {{10, 240}, -1},     {{-1, 10}, -1}, {{10, -0.5f}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(grid->getTouchIdx(origin + c.at), c.cell) << c.at.x << "," << c.at.y;
    // A slide keeps the block under its old cell until it arrives; a move from an empty cell does nothing.
    deal(cells(0, 0, 0), cells(2, 2, 2));
    int arrivals = 0;
    grid->moveNode(1, 2, [&] { ++arrivals; });
    grid->moveNode(0, 0, [&] { ++arrivals; });
    grid->moveNode(0, 1, [&] { ++arrivals; });
    step(kSlideFrames - 1);
    EXPECT_TRUE(grid->hasNode(0));
    EXPECT_TRUE(grid->isSliding(0));
    step(2);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(player(), (std::vector<int>{1, 3, 6}));
    expectOneBlockPerRow(grid);
}

// Slides are kept and run again: an arrival may start another block's slide, and a block that has arrived
// slides again to where it is sent next.
TEST_F(Sweep, ArrivalsMayStartSlidesAndBlocksSlideAgain) {
    GridNode* grid = game->playerGrid;
    deal(cells(0, 0, 0), cells(2, 2, 2));
    std::vector<int> arrivals;
    grid->moveNode(0, 1, [&] {
        arrivals.push_back(1);
        grid->moveNode(3, 5, [&] { arrivals.push_back(5); });
    });
    step(kSlideFrames + 1);
    EXPECT_EQ(arrivals, (std::vector<int>{1}));
    EXPECT_TRUE(grid->isSliding(3));
    step(kSlideFrames + 1);
    EXPECT_EQ(arrivals, (std::vector<int>{1, 5}));
    EXPECT_EQ(player(), cells(1, 2, 0));
    grid->moveNode(1, 0, [&] { arrivals.push_back(0); });
    grid->moveNode(5, 4, [&] { arrivals.push_back(4); });
    step(kSlideFrames + 1);
    EXPECT_EQ(arrivals, (std::vector<int>{1, 5, 0, 4}));
    EXPECT_EQ(player(), cells(0, 1, 0));
    expectOneBlockPerRow(grid);
}

TEST_F(Sweep, TheFirstTouchStartsTheDescentEvenOffTheGrid) {
    const Vec2 home = game->targetGrid->getPosition();
    EXPECT_FLOAT_EQ(home.y, winSize().height - 240 - 20);
    step(30);
    EXPECT_EQ(game->targetGrid->getPosition(), home) << "nothing sinks before the first touch";
    EXPECT_TRUE(game->helpNode->isVisible());
    tap({20, winSize().height * 0.5f});
    EXPECT_EQ(game->gameState, GameSweep::kPlaying);
    EXPECT_FALSE(game->helpNode->isVisible());
    EXPECT_EQ(played("touch.m4a"), 1);
    EXPECT_EQ(game->selectedIndex, -1);
    // Five seconds bring the target's bottom edge onto the player grid's top edge, then the game ends.
    step(kDescentFrames - 1);
    EXPECT_EQ(results().size(), 0u);
    step(2);
    EXPECT_FLOAT_EQ(game->targetGrid->getPositionY(), 150 + 240);
    EXPECT_EQ(game->gameState, GameSweep::kOver);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->getLocalZOrder(), 4);
    EXPECT_EQ(result()->background->getColor(), (Color3B{252, 62, 57}));
    EXPECT_EQ(played("error.m4a"), 1);
    tap(cellAt(0));
    EXPECT_EQ(played("touch.m4a"), 1) << "touches while over are claimed and silent";
}

TEST_F(Sweep, DragsMoveABlockAlongItsOwnRowOnly) {
    deal(cells(0, 0, 0), cells(2, 2, 2));
    // Into another row: nothing; back into its own row at another column: there.
    down(0, cellAt(0));
    move(0, cellAt(4));
    EXPECT_EQ(game->selectedIndex, 0);
    move(0, cellAt(1));
    EXPECT_EQ(game->selectedIndex, -1);
    move(0, cellAt(2)); // the same touch moves nothing more
    up(0, cellAt(2));
    step(kSlideFrames + 1);
    EXPECT_EQ(player(), cells(1, 0, 0));
    // Touch a block, lift, touch an empty cell and drag along the first block's row: the first block moves.
    tap(cellAt(3));
    down(0, cellAt(2));
    EXPECT_EQ(game->selectedIndex, 3) << "an empty cell keeps the selection";
    move(0, cellAt(4));
    up(0, cellAt(4));
    step(kSlideFrames + 1);
    EXPECT_EQ(player(), cells(1, 1, 0));
    expectOneBlockPerRow(game->playerGrid);
}

TEST_F(Sweep, MatchesOfEachSubMode) {
    struct Case {
        int subMode;
        std::vector<int> player, target;
        bool match;
    } cases[] = {
        {GameSweep::kSame, cells(0, 2, 1), cells(0, 2, 1), true},
        {GameSweep::kSame, cells(0, 2, 1), cells(1, 2, 0), false},
        {GameSweep::kMirror, cells(0, 2, 1), cells(1, 2, 0), true},
        {GameSweep::kMirror, cells(0, 2, 1), cells(0, 2, 1), false},
        {GameSweep::kMirror, cells(1, 1, 1), cells(1, 1, 1), true},
    };
    for (const Case& c : cases) {
        startSweep(c.subMode);
        deal(c.player, c.target);
        EXPECT_EQ(game->checkMatch(), c.match) << "sub-mode " << c.subMode;
    }
    // Neither sub-mode deals a solved puzzle: in MIRROR about one deal in 39 mirrors the target by chance.
    for (const int subMode : {GameSweep::kSame, GameSweep::kMirror}) {
        startSweep(subMode);
        for (int deal = 0; deal < 400; ++deal) {
            game->shuffleGrid();
            ASSERT_FALSE(game->checkMatch()) << "sub-mode " << subMode << ", deal " << deal;
            ASSERT_NE(player(), game->targetGrid->getNodeIndex()) << "sub-mode " << subMode;
            expectOneBlockPerRow(game->playerGrid);
        }
    }
}

TEST_F(Sweep, AMatchScoresAndDealsAnewWhileBothGridsAreFaded) {
    deal(cells(0, 1, 1), cells(1, 1, 1));
    tap({20, 20});
    step(60);
    drag(0, 1);
    step(kSlideFrames + 1);
    EXPECT_EQ(game->score, 1);
    EXPECT_EQ(played("sfx_point.mp3"), 1);
    EXPECT_FLOAT_EQ(game->targetGrid->getPositionY(), winSize().height - 260) << "the target is sent home";
    const float home = game->targetGrid->getPositionY();
    int sinking = 0; // frames from the first the target moves in
    for (int frame = 0; frame < kFadeFrames + kDescentFrames + 10 && results().empty(); ++frame) {
        step(1);
        if (sinking > 0 || game->targetGrid->getPositionY() < home) ++sinking;
        if (frame == kFadeFrames) {
            EXPECT_FALSE(game->checkMatch());
            EXPECT_EQ(game->playerGrid->getOpacity(), 255);
        }
    }
    // The descent runs again from home, after the fades: a full five seconds, its first frame moving too.
    EXPECT_EQ(results().size(), 1u);
    EXPECT_EQ(sinking, kDescentFrames);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeSweep, 0)), 1);
}

// Quick touches around a slide -----------------------------------------------------------------------------

TEST_F(Sweep, ASlidingBlockCannotBePickedOrMovedAgain) {
    deal(cells(0, 0, 0), cells(2, 2, 2));
    drag(0, 1);
    step(5);
    // Its old cell still lists it: picking it there and dragging on would start a second slide.
    down(0, cellAt(0));
    EXPECT_EQ(game->selectedIndex, -1);
    move(0, cellAt(2));
    up(0, cellAt(2));
    game->playerGrid->moveNode(0, 2, {});
    step(kSlideFrames + 1);
    EXPECT_EQ(player(), cells(1, 0, 0));
    expectOneBlockPerRow(game->playerGrid);
    // Once it has arrived, it moves again.
    drag(1, 2);
    step(kSlideFrames + 1);
    EXPECT_EQ(player(), cells(2, 0, 0));
}

TEST_F(Sweep, AMatchStopsTheOtherSlidesAndRefusesMovesUntilTheNewPatternsAreIn) {
    deal(cells(0, 0, 0), cells(1, 0, 0));
    tap({20, 20});
    drag(0, 1); // completes the match when it lands
    step(5);
    drag(6, 7, 1); // still sliding then
    step(kSlideFrames - 5 + 1);
    ASSERT_EQ(game->score, 1);
    EXPECT_FALSE(game->playerGrid->isSliding(6)) << "the other slide is stopped, its block back on its cell";
    expectOneBlockPerRow(game->playerGrid);
    // Moves during the fade-out would land on the grid dealt anew: refused.
    drag(3, 4);
    EXPECT_FALSE(game->playerGrid->isSliding(3));
    step(kFadeFrames / 2 + 2); // dealt; fading in
    const std::vector<int> dealt = player();
    const int next = dealt[2] % 3 == 0 ? dealt[2] + 1 : dealt[2] - 1;
    drag(dealt[2], next);
    step(kFadeFrames / 2);
    EXPECT_FALSE(game->dealing);
    EXPECT_EQ(player(), dealt);
    expectOneBlockPerRow(game->playerGrid);
    EXPECT_EQ(game->score, 1);
    // Faded in: the player moves again.
    drag(dealt[2], next);
    step(kSlideFrames + 1);
    EXPECT_EQ(player()[2], next);
}

TEST_F(Sweep, AMatchCompletedAfterTheEndDoesNotCount) {
    deal(cells(0, 0, 0), cells(1, 0, 0));
    tap({20, 20});
    step(kDescentFrames - 5);
    drag(0, 1); // lands 0.2 s after the end
    step(kSlideFrames + 60);
    EXPECT_EQ(game->gameState, GameSweep::kOver);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(played("sfx_point.mp3"), 0);
    EXPECT_EQ(results().size(), 1u) << "the game ends once";
    EXPECT_EQ(played("error.m4a"), 1);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeSweep, 0)), 0);
}

TEST_F(Sweep, RetryDealsAgainWithTheTargetAtHome) {
    tap({20, 20});
    step(kDescentFrames + 2);
    ASSERT_NE(result(), nullptr);
    result()->again(nullptr);
    EXPECT_EQ(results().size(), 0u);
    EXPECT_EQ(game->gameState, GameSweep::kReady);
    EXPECT_FLOAT_EQ(game->targetGrid->getPositionY(), winSize().height - 260);
    EXPECT_TRUE(game->helpNode->isVisible());
    EXPECT_FALSE(game->checkMatch());
    tap({20, 20});
    step(kDescentFrames / 2);
    EXPECT_LT(game->targetGrid->getPositionY(), winSize().height - 260) << "the descent runs again";
}

TEST_F(Sweep, TheBotSolvesAtTheSameGameTimesAtEveryRate) {
    // A slide of 0.3 s ends in the frame after 0.3 s at 144 Hz; a bot that moves on the frame after each
    // slide loses that part of a frame at every move and falls a puzzle behind within the minute.
    auto solves = [this](double hz) {
        Random::shared().reseed(1);
        startSweep(GameSweep::kMirror);
        AutoPlayer player;
        const float dt = static_cast<float>(1 / hz);
        std::vector<double> times;
        double time = 0;
        for (int frame = 0; frame < 20 * hz && game->gameState != GameSweep::kOver; ++frame) {
            const int before = game->score;
            player.step();
            step(1, dt);
            time += dt;
            if (game->score != before) times.push_back(time);
        }
        EXPECT_NE(game->gameState, GameSweep::kOver) << hz << " Hz: the bot let the target sink";
        return times;
    };
    const std::vector<double> at60 = solves(60);
    ASSERT_GE(at60.size(), 10u);
    for (const double hz : {90.0, 120.0, 144.0}) {
        const std::vector<double> other = solves(hz);
        ASSERT_EQ(other.size(), at60.size()) << hz << " Hz";
        for (size_t i = 0; i < other.size(); ++i)
            EXPECT_NEAR(other[i], at60[i], 1 / 60.0 + 1 / hz) << hz << " Hz, puzzle " << i;
    }
}
