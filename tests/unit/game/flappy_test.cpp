// Flappy's rules: the first tap, the flap and gravity, the ceiling, pipes and their edges, the ground,
// scoring, the result and the retry.
#include <gtest/gtest.h>

#include "MiniGameFixture.h"
#include "game/GameFlappyBird.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"

using namespace eng;

class Flappy : public test::MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        game = start<GameFlappyBird>(kModeFlappy);
        ASSERT_NE(game, nullptr);
    }
    float P() const { return winSize().height - game->groundHeight; }
    Sprite* upper(size_t pair = 0) const { return game->pipes.active[2 * pair]; }
    Sprite* lower(size_t pair = 0) const { return game->pipes.active[2 * pair + 1]; }
    /// Moves the oldest pair so that its left edge is at `x`.
    void placePair(float x) {
        upper()->setPositionX(x);
        lower()->setPositionX(x);
    }
    GameFlappyBird* game = nullptr;
};

TEST_F(Flappy, StageFromTheFlyingHeight) {
    EXPECT_FLOAT_EQ(game->groundHeight, 120);
    EXPECT_FLOAT_EQ(game->pipeSpacing, P() * 0.5f);
    EXPECT_FLOAT_EQ(game->gap, P() * 0.2f);
    EXPECT_EQ(game->gameState, GameFlappyBird::kReady);
    // The first pair waits at the right edge: the gap is 0.2 P, the lower pipe 0.2 P to 0.6 P high.
    ASSERT_EQ(game->pipes.active.size(), 2u);
    EXPECT_FLOAT_EQ(lower()->getPositionX(), winSize().width);
    EXPECT_FLOAT_EQ(lower()->getPositionY(), game->groundHeight);
    const float lowerHeight = lower()->getContentSize().height;
    EXPECT_GE(lowerHeight, P() * 0.2f);
    EXPECT_LT(lowerHeight, P() * 0.6f);
    EXPECT_NEAR(upper()->getBoundingBox().getMinY() - (game->groundHeight + lowerHeight), P() * 0.2f, 0.01f);
    EXPECT_TRUE(upper()->isFlippedY());
}

TEST_F(Flappy, BeforeTheFirstTapOnlyTheGroundMoves) {
    const float groundX = game->ground.pieces().front()->getPositionX();
    step(30);
    EXPECT_FLOAT_EQ(game->ground.pieces().front()->getPositionX(), groundX - 150);
    EXPECT_FLOAT_EQ(lower()->getPositionX(), winSize().width);
    EXPECT_EQ(game->gameState, GameFlappyBird::kReady);
    EXPECT_TRUE(game->helpFinger->isVisible());
    // The first tap starts the game and flaps at once.
    tap({100, 100});
    EXPECT_EQ(game->gameState, GameFlappyBird::kPlaying);
    EXPECT_FLOAT_EQ(game->velocity, 10);
    EXPECT_FALSE(game->helpFinger->isVisible());
    EXPECT_EQ(played("touch.m4a"), 1);
    const float y = game->bird->getPositionY();
    step();
    EXPECT_FLOAT_EQ(game->bird->getPositionY(), y + 10);
    EXPECT_FLOAT_EQ(game->velocity, 10 - 35.0f / 60);
    EXPECT_FLOAT_EQ(lower()->getPositionX(), winSize().width - 5);
}

TEST_F(Flappy, AFlapAtTheCeilingHoldsTheBirdUnderIt) {
    tap({100, 100});
    const float ceiling = winSize().height - game->bird->getContentSize().height;
    float highest = 0;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 4 == 0) tap({100, 100});
        placePair(winSize().width); // an open sky: the first pair never comes near
        step();
        highest = std::max(highest, game->bird->getPositionY());
        ASSERT_LE(game->bird->getPositionY(), ceiling) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(highest, ceiling);
    EXPECT_EQ(game->gameState, GameFlappyBird::kPlaying);
}

TEST_F(Flappy, APipeEdgeHitPlaysTheErrorAndTheBirdFalls) {
    tap({100, 100});
    // Lower the pipe so that the bird is level with it, then bring its left edge to the bird's right edge
    // after this frame's 5 units: touching edges count.
    lower()->setTextureRect({0, 0, lower()->getContentSize().width, P() * 0.6f});
    upper()->setTextureRect({0, 0, upper()->getContentSize().width, 1});
    const float birdRight = game->bird->getBoundingBox().getMaxX();
    placePair(birdRight + 5 + 0.5f);
    step();
    EXPECT_EQ(game->gameState, GameFlappyBird::kPlaying) << "half a unit apart";
    step();
    EXPECT_EQ(game->gameState, GameFlappyBird::kFalling);
    EXPECT_FLOAT_EQ(game->velocity, 0);
    EXPECT_EQ(played("error.m4a"), 1);
    // Falling: taps are claimed and do nothing; pipes stand still; the result comes when the bird lands.
    const float pipeX = lower()->getPositionX();
    tap({100, 100});
    EXPECT_EQ(played("touch.m4a"), 1);
    step(120);
    EXPECT_FLOAT_EQ(lower()->getPositionX(), pipeX);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->getLocalZOrder(), 4);
}

TEST_F(Flappy, TheGroundEndsTheRunSilently) {
    tap({100, 100});
    step(300);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(played("error.m4a"), 0);
    EXPECT_LE(game->bird->getPositionY() - game->bird->getContentSize().height * 0.5f, game->groundHeight);
    // The pipes' background and the mode's title.
    EXPECT_NE(result()->background, nullptr);
    EXPECT_EQ(result()->resultMode, kModeFlappy);
}

TEST_F(Flappy, APairScoresOnceTheBirdsLeftEdgeHasPassedIt) {
    tap({100, 100});
    const float birdLeft = game->bird->getBoundingBox().getMinX();
    const float width = upper()->getContentSize().width;
    // The bird is held in the middle of the gap, so it passes the pair without touching it.
    auto keepInGap = [&] {
        game->bird->setPositionY(game->nextGapCentre());
        game->velocity = 0;
    };
    placePair(birdLeft - width + 5); // right edge exactly at the bird's left edge after this frame
    keepInGap();
    step();
    EXPECT_EQ(game->score, 0) << "an edge level with the bird's left edge has not passed it";
    keepInGap();
    step();
    EXPECT_EQ(game->score, 1);
    EXPECT_EQ(upper()->getTag(), -1);
    EXPECT_EQ(upper()->getColor(), (Color3B{166, 166, 166}));
    EXPECT_EQ(lower()->getColor(), (Color3B{166, 166, 166}));
    keepInGap();
    step();
    EXPECT_EQ(game->score, 1) << "a pair scores once";
}

TEST_F(Flappy, PipesComeAPipeSpacingApartAndScrolledOutPairsAreReused) {
    tap({100, 100});
    for (int frame = 0; frame < 600; ++frame) {
        game->bird->setPositionY(game->nextGapCentre());
        game->velocity = 0;
        step();
    }
    ASSERT_EQ(game->gameState, GameFlappyBird::kPlaying);
    EXPECT_GE(game->score, 3);
    const auto& active = game->pipes.active;
    for (size_t i = 2; i < active.size(); i += 2)
        EXPECT_NEAR(active[i]->getPositionX() - active[i - 2]->getPositionX(), game->pipeSpacing, 5);
    EXPECT_LE(active.size() + game->pipes.free.size(), 8u) << "pipes are pooled";
}

TEST_F(Flappy, RetryStartsAgainFromReady) {
    tap({100, 100});
    step(300);
    ASSERT_NE(result(), nullptr);
    result()->again(nullptr);
    EXPECT_EQ(results().size(), 0u);
    EXPECT_EQ(game->gameState, GameFlappyBird::kReady);
    EXPECT_EQ(game->score, 0);
    ASSERT_EQ(game->pipes.active.size(), 2u);
    EXPECT_FLOAT_EQ(lower()->getPositionX(), winSize().width);
    EXPECT_FLOAT_EQ(game->bird->getPositionY(), game->groundHeight + P() * 0.5f);
    EXPECT_EQ(game->bird->getNumberOfRunningActions(), 1u) << "one bob, not one per game";
    // The ground scrolls again: the layer was resumed.
    const float groundX = game->ground.pieces().front()->getPositionX();
    step();
    EXPECT_NE(game->ground.pieces().front()->getPositionX(), groundX);
}
