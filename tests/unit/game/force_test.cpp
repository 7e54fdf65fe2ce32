// Force's rules: hold and release move the figures apart and together, mirrored falling pairs, collision
// with the right figure, scoring, the result.
#include <gtest/gtest.h>

#include "MiniGameFixture.h"
#include "game/GameForce.h"
#include "scene/Sprite.h"

using namespace eng;

class Force : public test::MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        game = start<GameForce>(kModeForce);
        ASSERT_NE(game, nullptr);
    }
    /// Keeps every block far above, so the figures can be watched alone.
    void holdBlocksAway() {
        for (Sprite* block : game->blocks.active) block->setPositionY(1e6f);
    }
    float leftX() const { return game->leftFigure->getPositionX(); }
    float rightX() const { return game->rightFigure->getPositionX(); }
    float centre() const { return winSize().width * 0.5f; }
    GameForce* game = nullptr;
};

TEST_F(Force, FiguresStandTogetherUnderTheFirstPair) {
    EXPECT_FLOAT_EQ(game->groundHeight, 150) << "ground.png cut 30 taller";
    EXPECT_FLOAT_EQ(leftX(), centre());
    EXPECT_FLOAT_EQ(rightX(), centre());
    EXPECT_FLOAT_EQ(game->leftFigure->getPositionY(), 150);
    EXPECT_FLOAT_EQ(game->spreadSpeed, 768 * 0.028f);
    ASSERT_EQ(game->blocks.active.size(), 2u);
    const Rect left = game->blocks.active[0]->getBoundingBox();
    const Rect right = game->blocks.active[1]->getBoundingBox();
    EXPECT_FLOAT_EQ(left.getMinY(), winSize().height);
    EXPECT_FLOAT_EQ(left.getMaxX(), winSize().width - right.getMinX()) << "mirrored about the centre";
    EXPECT_GE(left.getMaxX(), left.size.width);
    EXPECT_LT(left.getMaxX(), centre());
    EXPECT_TRUE(game->rightFigure->isFlippedX());
}

TEST_F(Force, HoldSpreadsToTheEdgeAndReleaseBringsThemBackToTheCentre) {
    down(0, {100, 600});
    holdBlocksAway();
    const float spread = game->spreadSpeed;
    step(5);
    EXPECT_NEAR(leftX(), centre() - 5 * spread, 0.01f);
    EXPECT_NEAR(rightX(), centre() + 5 * spread, 0.01f);
    // Held on: the left figure stops with its left edge on the screen's edge, not past it.
    for (int i = 0; i < 30; ++i) {
        holdBlocksAway();
        step();
    }
    EXPECT_FLOAT_EQ(game->leftFigure->getBoundingBox().getMinX(), 0);
    EXPECT_FLOAT_EQ(game->rightFigure->getBoundingBox().getMaxX(), winSize().width);
    // Released: back at the spread speed, then snapped together at the centre.
    up(0, {100, 600});
    const float apart = leftX();
    holdBlocksAway();
    step(3);
    EXPECT_NEAR(leftX(), apart + 3 * spread, 0.01f);
    for (int i = 0; i < 30; ++i) {
        holdBlocksAway();
        step();
    }
    EXPECT_FLOAT_EQ(leftX(), centre());
    EXPECT_FLOAT_EQ(rightX(), centre());
}

TEST_F(Force, ReleaseTimingFollowsTheFrameAfterTheLift) {
    // A hold of n frames moves each figure n spread steps; the lift takes effect in the next frame.
    down(0, {100, 600});
    holdBlocksAway();
    step(4);
    up(0, {100, 600});
    EXPECT_NEAR(centre() - leftX(), 4 * game->spreadSpeed, 0.01f);
    holdBlocksAway();
    step(1);
    EXPECT_NEAR(centre() - leftX(), 3 * game->spreadSpeed, 0.01f);
    // The first touch also started the game and hid the help finger.
    EXPECT_EQ(game->gameState, GameForce::kPlaying);
    EXPECT_FALSE(game->helpFinger->isVisible());
}

TEST_F(Force, OneFingerLiftedOfTwoKeepsThemApart) {
    down(0, {100, 600});
    down(1, {600, 600});
    up(0, {100, 600});
    EXPECT_TRUE(game->pressed);
    holdBlocksAway();
    step(2);
    EXPECT_LT(leftX(), centre() - game->spreadSpeed);
    up(1, {600, 600});
    EXPECT_FALSE(game->pressed);
}

TEST_F(Force, OnlyTheRightFigureCollidesAndThePairScoresOncePassed) {
    tap({100, 600});
    Sprite* left = game->blocks.active[0];
    Sprite* right = game->blocks.active[1];
    // A wide gap that the figures standing together pass: the pair falls by and scores.
    left->setPositionX(left->getContentSize().width);
    right->setPositionX(winSize().width - left->getContentSize().width);
    int frames = 0;
    while (game->score == 0 && frames++ < 200) step();
    EXPECT_EQ(game->score, 1);
    EXPECT_EQ(left->getTag(), -1);
    EXPECT_EQ(played("touch.m4a"), 1);
    EXPECT_LT(left->getBoundingBox().getMaxY(), game->groundHeight);
    EXPECT_EQ(game->gameState, GameForce::kPlaying);

    // The next pair closes the gap: the right figure meets its block.
    game->blocks.active[2]->setPositionX(centre());
    game->blocks.active[3]->setPositionX(centre());
    while (game->gameState == GameForce::kPlaying && frames++ < 400) step();
    EXPECT_EQ(game->gameState, GameForce::kOver);
    EXPECT_EQ(played("error.m4a"), 1);
    ASSERT_EQ(results().size(), 1u);
    Node* background = result()->background;
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->getChildren().size(), 2u);
    EXPECT_EQ(background->getChildren()[0]->getColor(), (Color3B{250, 66, 120}));
    EXPECT_EQ(background->getChildren()[1]->getOpacity(), 50);
}

TEST_F(Force, PairsFallFifteenAFrameAndComeAtTheirSpacing) {
    tap({100, 600});
    Sprite* first = game->blocks.active[0];
    const float y = first->getPositionY();
    step();
    EXPECT_FLOAT_EQ(first->getPositionY(), y - 15);
    // Every pair pushed to its widest gap, which the figures standing together pass.
    for (int frame = 0; frame < 90; ++frame) {
        for (size_t i = 0; i < game->blocks.active.size(); ++i) {
            Sprite* block = game->blocks.active[i];
            block->setPositionX(i % 2 == 0 ? block->getContentSize().width : winSize().width - block->getContentSize().width);
        }
        step();
    }
    const auto& active = game->blocks.active;
    ASSERT_GE(active.size(), 4u);
    EXPECT_NEAR(active[2]->getPositionY() - active[0]->getPositionY(), game->blockSpacing, 15);
}
