// Running's rules: the road and its lanes, swipes and their edges, falling blocks, the shrunk collision box,
// scoring, the result.
#include <gtest/gtest.h>

#include <algorithm>

#include "MiniGameFixture.h"
#include "game/GameRunning.h"
#include "scene/Sprite.h"

using namespace eng;

class Running : public test::MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        game = start<GameRunning>(kModeRunning, GameRunning::kNormal);
        ASSERT_NE(game, nullptr);
    }
    /// Lets the road run without blocks (they wait far above) so lane changes can be watched alone.
    void holdBlocksAway() {
        for (Sprite* block : game->blocks.active) block->setPositionY(1e6f);
    }
    Vec2 runnerAt() const { return game->runner->getPosition(); }
    GameRunning* game = nullptr;
};

TEST_F(Running, ThreeLanesBetweenTheStrips) {
    EXPECT_FLOAT_EQ(game->stripWidth, 84);
    EXPECT_FLOAT_EQ(game->laneWidth, 200);
    EXPECT_FLOAT_EQ(game->blockSpacing, winSize().height * 0.8f);
    EXPECT_EQ(game->lane(), 1);
    EXPECT_FLOAT_EQ(runnerAt().x, 84 + 300);
    EXPECT_FLOAT_EQ(game->runner->getContentSize().height, 240);
    EXPECT_FLOAT_EQ(runnerAt().y, 120 + 100);
    // Strip rows cover the screen, the right piece mirrored; the first block waits just above the top.
    const auto& bars = game->sideBars.active;
    ASSERT_GE(bars.size(), 14u);
    EXPECT_TRUE(bars[1]->isFlippedX());
    ASSERT_EQ(game->blocks.active.size(), 1u);
    Sprite* block = game->blocks.active.front();
    EXPECT_FLOAT_EQ(block->getPositionY(), winSize().height + 120);
    EXPECT_EQ(block->getColor(), (Color3B{255, 0, 0}));
    // Nothing moves before the first touch.
    step(10);
    EXPECT_FLOAT_EQ(block->getPositionY(), winSize().height + 120);
}

TEST_F(Running, ASwipeMovesOneLaneAndNotPastTheBorder) {
    struct Case {
        const char* name;
        int from;
        float dx;
        int to;
    } cases[] = {
        {"right from the middle", 1, 30, 2}, {"left from the middle", 1, -30, 0},
        {"right at the right border", 2, 30, 2}, {"left at the left border", 0, -30, 0},
        {"within the threshold", 1, 5, 1},
    };
    for (const Case& c : cases) {
        game = start<GameRunning>(kModeRunning, GameRunning::kNormal);
        tap({400, 400}); // starts the game
        holdBlocksAway();
        game->runner->setTag(c.from);
        const float x = runnerAt().x;
        down(1, {400, 400});
        move(1, {400 + c.dx, 400});
        step(10);
        EXPECT_EQ(game->lane(), c.to) << c.name;
        EXPECT_FLOAT_EQ(runnerAt().x, x + (c.to - c.from) * game->laneWidth) << c.name;
        up(1, {400 + c.dx, 400});
    }
}

TEST_F(Running, ALongSwipeMovesAgainOnceTheFirstMoveIsDone) {
    tap({400, 400});
    holdBlocksAway();
    game->runner->setTag(0);
    game->runner->setPositionX(84 + 100);
    down(1, {100, 400});
    move(1, {130, 400});
    EXPECT_EQ(game->lane(), 1);
    move(1, {160, 400}); // the runner is still moving: ignored
    EXPECT_EQ(game->lane(), 1);
    step(7);
    move(1, {161, 400}); // still more than 5 right of where the touch began
    EXPECT_EQ(game->lane(), 2);
    step(7);
    EXPECT_FLOAT_EQ(runnerAt().x, 84 + 500);
}

TEST_F(Running, ALaneChangeIsOverInATenthOfASecondAtEveryRate) {
    // Its first frame moves too: 6 frames at 60 Hz (not 7), 15 at 144 (0.1 s is 14.4 frames there).
    struct Case {
        float hz;
        int frames;
    } cases[] = {{60, 6}, {90, 9}, {120, 12}, {144, 15}};
    for (const Case& c : cases) {
        game = start<GameRunning>(kModeRunning, GameRunning::kNormal);
        tap({400, 400});
        holdBlocksAway();
        const float from = runnerAt().x;
        down(1, {400, 400});
        move(1, {430, 400});
        int frames = 0;
        while (runnerAt().x < from + game->laneWidth && frames < 60) {
            step(1, 1 / c.hz);
            ++frames;
            EXPECT_GT(runnerAt().x, from) << c.hz << " Hz: every frame of the move moves";
        }
        EXPECT_EQ(frames, c.frames) << c.hz << " Hz";
        EXPECT_FLOAT_EQ(runnerAt().x, from + game->laneWidth) << c.hz << " Hz";
        up(1, {430, 400});
    }
}

TEST_F(Running, ASecondFingerDoesNotRedirectTheFirstOnesSwipe) {
    tap({400, 400});
    holdBlocksAway();
    down(1, {400, 400});
    down(2, {100, 400}); // lands far to the left while the first finger is down
    move(1, {402, 400});  // the first finger barely moved: no swipe
    EXPECT_EQ(game->lane(), 1);
    move(2, {90, 400}); // the second finger's moves are not followed
    EXPECT_EQ(game->lane(), 1);
    up(1, {402, 400});
    up(2, {90, 400});
    // Once the first finger is up, the next touch leads.
    down(3, {300, 400});
    move(3, {270, 400});
    EXPECT_EQ(game->lane(), 0);
}

TEST_F(Running, TheCollisionBoxIsSixtyPercentOfTheRunner) {
    const Rect runner = game->runner->getBoundingBox();
    struct Case {
        const char* name;
        float blockLeft; // the block's left edge
        bool hit;
    } cases[] = {
        {"grazing the corner", runner.getMaxX() - 0.19f * runner.size.width, false},
        {"inside the shrunk box", runner.getMaxX() - 0.21f * runner.size.width, true},
    };
    for (const Case& c : cases) {
        game = start<GameRunning>(kModeRunning, GameRunning::kNormal);
        tap({400, 400});
        Sprite* block = game->blocks.active.front();
        const Size own = block->getContentSize();
        // Level with the runner after this frame's move.
        block->setPosition(c.blockLeft + own.width * 0.5f, runnerAt().y + game->speed);
        step();
        EXPECT_EQ(game->gameState == GameRunning::kHit, c.hit) << c.name;
    }
    // The hit block blinks for 0.3 s, then the error sound and the brown result.
    EXPECT_EQ(played("error.m4a"), 0);
    EXPECT_EQ(result(), nullptr);
    step(20);
    EXPECT_EQ(played("error.m4a"), 1);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->background->getColor(), (Color3B{82, 63, 57}));
    EXPECT_EQ(result()->getLocalZOrder(), 4);
}

TEST_F(Running, BlocksComeOneARowAndScoreOncePassed) {
    tap({400, 400});
    Sprite* first = game->blocks.active.front();
    // Move the runner out of the first block's lane, then let it fall past.
    const int blockLane = static_cast<int>((first->getPositionX() - game->stripWidth) / game->laneWidth);
    game->runner->setTag(blockLane == 1 ? 0 : 1);
    game->runner->setPositionX(game->stripWidth + (game->lane() + 0.5f) * game->laneWidth);
    int scoredAt = -1;
    for (int frame = 0; frame < 120 && scoredAt < 0; ++frame) {
        step();
        if (game->score == 1) scoredAt = frame;
    }
    ASSERT_GE(scoredAt, 0);
    EXPECT_EQ(first->getTag(), -1);
    EXPECT_EQ(played("touch.m4a"), 1);
    EXPECT_LT(first->getBoundingBox().getMaxY(), game->runner->getBoundingBox().getMinY());
}

TEST_F(Running, FasterIsHalfAgainAsFast) {
    for (const auto& [subMode, speed] : {std::pair{0, 17.0f}, std::pair{1, 25.5f}}) {
        game = start<GameRunning>(kModeRunning, subMode);
        tap({400, 400});
        Sprite* block = game->blocks.active.front();
        const float y = block->getPositionY();
        step();
        EXPECT_FLOAT_EQ(y - block->getPositionY(), speed) << "sub-mode " << subMode;
    }
}

TEST_F(Running, BlocksKeepOneGapWhateverTheFrameStep) {
    // A block comes just above the top when the newest is a spacing below it: centres are spacing + a
    // block's height apart, never a frame's fall more.
    for (const float dt : kFrameSteps) {
        game = start<GameRunning>(kModeRunning, GameRunning::kNormal);
        tap({400, 400});
        const float gap = game->blockSpacing + game->blocks.active.front()->getContentSize().height;
        size_t most = 0;
        for (float time = 0; time < 6; time += dt) {
            game->runner->setPositionX(-1e4f); // out of every block's way
            step(1, dt);
            const auto& active = game->blocks.active;
            most = std::max(most, active.size());
            for (size_t i = 1; i < active.size(); ++i)
                ASSERT_NEAR(active[i]->getPositionY() - active[i - 1]->getPositionY(), gap, 0.05f) << "dt " << dt;
        }
        ASSERT_EQ(game->gameState, GameRunning::kPlaying);
        EXPECT_GE(most, 2u) << "dt " << dt;
        EXPECT_GE(game->score, 3) << "dt " << dt;
    }
}
