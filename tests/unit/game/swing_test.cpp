// Swing's rules: its sprite-frame sheet, the taps' direction, bars and the new-pair rule, MASTER's hammers
// hitting where their swing has them (at the swing's ends), walls, the dying run-back with one landing shake,
// scoring and the retry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MiniGameFixture.h"
#include "base/Director.h"
#include "base/View.h"
#include "game/GameSwing.h"
#include "render/SpriteFrame.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "ui/CustomActions.h"

using namespace eng;

class Swing : public test::MiniGameFixture {
protected:
    void startSwing(int subMode) {
        game = start<GameSwing>(kModeSwing, subMode);
        ASSERT_NE(game, nullptr);
    }
    void SetUp() override {
        MiniGameFixture::SetUp();
        startSwing(GameSwing::kNovice);
    }
    Sprite* leftBar(size_t pair = 0) const { return game->bars.active[2 * pair]; }
    /// Moves every bar and hammer so that the first pair's bars stand at `y`.
    void placeFirstPairAt(float y) {
        const float dy = y - leftBar()->getPositionY();
        for (Sprite* bar : game->bars.active) bar->setPositionY(bar->getPositionY() + dy);
        for (Node* hammer : game->hammers.active) hammer->setPositionY(hammer->getPositionY() + dy);
    }
    /// Holds the ball still at `x` (no sideways motion this frame).
    void holdBallAt(float x) {
        game->ball->setPositionX(x);
        game->sidewaysVelocity = 0;
    }
    bool shaking() const { return game->getNumberOfRunningActions() > 0; }
    GameSwing* game = nullptr;
};

TEST_F(Swing, TheSheetHoldsEveryFrameOfEveryLook) {
    SpriteFrameCache& frames = Director::instance().getSpriteFrameCache();
    for (int k = 0; k < 4; ++k) {
        SpriteFrame* ball = frames.getSpriteFrameByName("sBall_" + std::to_string(k) + ".png");
        ASSERT_NE(ball, nullptr) << k;
        EXPECT_EQ(ball->getRect().size, (Size{70, 70}));
        for (int i = 0; i < 4; ++i) {
            SpriteFrame* wing = frames.getSpriteFrameByName("wing_" + std::to_string(k) + "_" + std::to_string(i) + ".png");
            ASSERT_NE(wing, nullptr) << k << " " << i;
            EXPECT_EQ(wing->getRect().size, (Size{120, 50}));
        }
    }
    ASSERT_NE(frames.getSpriteFrameByName("ball_eye.png"), nullptr);
    // The ball node: ball, wing above it, eye; the wing flaps.
    const std::string look = std::to_string(game->look);
    EXPECT_EQ(game->ballSprite()->getTextureRect(), frames.getSpriteFrameByName("sBall_" + look + ".png")->getRect());
    EXPECT_FLOAT_EQ(game->ball->getChildByTag(GameSwing::kWing)->getPositionY(), 35 + 25);
    EXPECT_EQ(game->ball->getChildByTag(GameSwing::kEye)->getPosition(), (Vec2{15, 10}));
    EXPECT_EQ(game->ball->getChildByTag(GameSwing::kWing)->getNumberOfRunningActions(), 1u);
}

TEST_F(Swing, TheFirstTapGoesLeftAndEachTapTurns) {
    EXPECT_EQ(game->gameState, GameSwing::kReady);
    EXPECT_FLOAT_EQ(leftBar()->getPositionY(), winSize().height - 80);
    step(20);
    EXPECT_FLOAT_EQ(leftBar()->getPositionY(), winSize().height - 80) << "nothing falls before the first tap";
    tap({10, 10});
    EXPECT_EQ(game->gameState, GameSwing::kPlaying);
    EXPECT_FLOAT_EQ(game->sidewaysAcceleration, -20);
    EXPECT_EQ(game->ball->getChildByTag(GameSwing::kEye)->getPosition(), (Vec2{-15, 10}));
    EXPECT_FALSE(game->helpFinger->isVisible());
    EXPECT_EQ(played("touch.m4a"), 1);
    const float x = game->ball->getPositionX();
    step();
    EXPECT_FLOAT_EQ(game->sidewaysVelocity, -20.0f / 60);
    EXPECT_FLOAT_EQ(game->ball->getPositionX(), x - 20.0f / 60);
    EXPECT_FLOAT_EQ(leftBar()->getPositionY(), winSize().height - 80 - 5);
    tap({10, 10});
    EXPECT_FLOAT_EQ(game->sidewaysAcceleration, 20);
    EXPECT_EQ(game->ball->getChildByTag(GameSwing::kEye)->getPosition(), (Vec2{15, 10}));
}

TEST_F(Swing, ANewPairComesWhenTheNewestIsASpacingBelowTheWidth) {
    tap({10, 10});
    const float W = winSize().width;
    int frames = 0;
    while (game->bars.active.size() == 2 && frames < 1000) {
        holdBallAt(W * 0.5f);
        game->ball->setPositionY(-1000);              // out of the bars' way
        step();
        ++frames;
    }
    ASSERT_EQ(game->bars.active.size(), 4u);
    // The rule compares with the width (a wide screen brings pairs closer): the first pair is at or just
    // below W - spacing when the second comes, at the top (less what this frame's fall took it past).
    EXPECT_LE(leftBar()->getPositionY() + game->pairSpacing, W);
    EXPECT_GT(leftBar()->getPositionY() + 5 + game->pairSpacing, W);
    EXPECT_LE(leftBar(1)->getPositionY(), winSize().height);
    EXPECT_GT(leftBar(1)->getPositionY() + 5, winSize().height);
    // Every opening is 0.4 W wide, the left bar 0.1 W to 0.5 W.
    for (size_t pair = 0; pair < 2; ++pair) {
        const Rect left = leftBar(pair)->getBoundingBox(), right = game->bars.active[2 * pair + 1]->getBoundingBox();
        EXPECT_NEAR(right.getMinX() - left.getMaxX(), W * 0.4f, 0.01f);
        EXPECT_GE(left.size.width, W * 0.1f);
        EXPECT_LT(left.size.width, W * 0.5f);
        EXPECT_FLOAT_EQ(left.size.height, 50);
    }
}

TEST_F(Swing, PairsKeepOneGapWhateverTheFrameStep) {
    // A pair is due once the newest is a spacing below W; it goes where it would have come at that moment
    // (the top, or in MASTER the hammers' ends at the top), so the bars are H + spacing - W apart in both.
    // On a landscape frame (W >= 1.3 H), where that would be a pair every frame, the line is H instead:
    // the bars are a spacing apart.
    struct Frame {
        const char* name;
        float width, height; // pixels; the layout stays 768 wide
        bool landscape;
    } frames[] = {{"portrait", 540, 960, false}, {"landscape", 960, 540, true}};
    for (const Frame& frame : frames) {
        Director::instance().getView()->setFrameSize(frame.width, frame.height);
        Director::instance().getView()->setDesignResolutionSize(768, 768, ResolutionPolicy::FixedWidth);
        for (const int subMode : {GameSwing::kNovice, GameSwing::kMaster}) {
            for (const float dt : kFrameSteps) {
                startSwing(subMode);
                tap({10, 10});
                const float gap = frame.landscape ? game->pairSpacing
                                                  : winSize().height + game->pairSpacing - winSize().width;
                int made = 0;
                const Sprite* newest = game->bars.active.back();
                for (float time = 0; time < 12; time += dt) {
                    holdBallAt(winSize().width * 0.5f);
                    game->ball->setPositionY(-1000); // out of the bars' way
                    step(1, dt);
                    if (game->bars.active.back() != newest) ++made;
                    newest = game->bars.active.back();
                    for (size_t pair = 1; 2 * pair < game->bars.active.size(); ++pair)
                        ASSERT_NEAR(leftBar(pair)->getPositionY() - leftBar(pair - 1)->getPositionY(), gap, 0.05f)
                            << frame.name << ", sub-mode " << subMode << ", dt " << dt;
                }
                ASSERT_EQ(game->gameState, GameSwing::kPlaying);
                EXPECT_GE(made, 3) << frame.name << ", sub-mode " << subMode << ", dt " << dt;
            }
        }
    }
}

TEST_F(Swing, AHammerHitsWhereItsSwingHasIt) {
    startSwing(GameSwing::kMaster);
    ASSERT_EQ(game->hammers.active.size(), 2u);
    Node* hammer = game->hammers.active[0];
    EXPECT_FLOAT_EQ(hammer->getPositionX(), leftBar()->getContentSize().width - 10);
    EXPECT_FLOAT_EQ(hammer->getPositionY(), leftBar()->getPositionY() + 25);
    const float reach = hammer->getContentSize().height;
    EXPECT_FLOAT_EQ(reach, winSize().height * 0.1f + winSize().width * 0.1f);
    // At each end of the swing (20 degrees, then straight down) the weight's box follows the rotation.
    struct Case {
        const char* end;
        float degrees;
    } ends[] = {{"at 20 degrees", 20}, {"hanging straight down", 0}};
    for (const Case& c : ends) {
        hammer->stopAllActions();
        hammer->setRotation(c.degrees);
        const Rect weight = GameSwing::weightBox(hammer);
        const float radians = c.degrees * static_cast<float>(M_PI) / 180;
        // The weight's far bottom corner: down the rope and the weight, turned clockwise about the hang point.
        const Vec2 hang = hammer->getPosition();
        const float side = winSize().width * 0.1f;
        const Vec2 farCorner{hang.x - side * 0.5f * std::cos(radians) - reach * std::sin(radians),
                             hang.y + side * 0.5f * std::sin(radians) - reach * std::cos(radians)};
        EXPECT_NEAR(weight.getMinX(), farCorner.x, 0.01f) << c.end;
        EXPECT_NEAR(weight.getMinY(), hang.y - reach * std::cos(radians) - side * 0.5f * std::sin(radians), 0.01f)
            << c.end;
        // The ball just inside the weight's box hits; just outside it does not (the bars far away).
        tap({10, 10});
        game->gameState = GameSwing::kPlaying;
        game->ball->setPosition(weight.getMaxX() + 35 - 1, weight.getMidY());
        EXPECT_TRUE(game->checkCollision()) << c.end;
        game->ball->setPosition(weight.getMaxX() + 35 + 1, weight.getMidY());
        EXPECT_FALSE(game->checkCollision()) << c.end;
    }
    // The swing itself: from 20 degrees to 0 in 1.5 s and back.
    Node* other = game->hammers.active[1];
    EXPECT_FLOAT_EQ(other->getRotation(), 20);
    step(90);
    EXPECT_NEAR(other->getRotation(), 0, 20.0f / 90 + 0.01f) << "within a frame";
    step(90);
    EXPECT_NEAR(other->getRotation(), 20, 20.0f / 90 + 0.01f) << "within a frame";
}

TEST_F(Swing, AHitShakesAtOnceAndAgainOnLandingWithOneResult) {
    tap({10, 10});
    // The first pair's left bar drops onto the ball this frame.
    holdBallAt(leftBar()->getContentSize().width * 0.5f + 35 + 5);
    const float ballTop = game->ball->getPositionY() + 35;
    placeFirstPairAt(ballTop + 2);
    step();
    EXPECT_EQ(game->gameState, GameSwing::kPlaying);
    step();
    ASSERT_EQ(game->gameState, GameSwing::kDying);
    EXPECT_TRUE(shaking()) << "a hit shakes the screen at once";
    EXPECT_EQ(played("error.m4a"), 1);
    EXPECT_FLOAT_EQ(game->fallSpeed, 5);
    EXPECT_FLOAT_EQ(game->sidewaysVelocity, 0);
    tap({10, 10});
    EXPECT_EQ(played("touch.m4a"), 1) << "taps while dying are claimed and ignored";
    step(600);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->getLocalZOrder(), 4);
    EXPECT_EQ(result()->background->getColor(), (Color3B{138, 123, 194}));
    for (Sprite* piece : game->ground.pieces()) EXPECT_FLOAT_EQ(piece->getPositionY(), 0);
    EXPECT_LE(game->ball->getPositionY() - 35, game->groundHeight);
}

TEST_F(Swing, AWallEndsWithoutAShakeUntilTheBallLands) {
    tap({10, 10}); // to the left
    int frames = 0;
    while (game->gameState == GameSwing::kPlaying && frames < 600) {
        placeFirstPairAt(winSize().height); // no bar comes near
        step();
        ++frames;
    }
    ASSERT_EQ(game->gameState, GameSwing::kDying);
    EXPECT_LE(game->ball->getPositionX() - 35, 0);
    EXPECT_FALSE(shaking());
    EXPECT_EQ(played("error.m4a"), 1);
    // The scene runs back, the ball lands: one shake, then the result.
    bool shookOnLanding = false;
    for (int i = 0; i < 600 && results().empty(); ++i) {
        step();
        shookOnLanding = shookOnLanding || shaking();
    }
    EXPECT_TRUE(shookOnLanding);
    EXPECT_EQ(results().size(), 1u);
}

TEST_F(Swing, APairScoresOnceItsTopIsBelowTheBall) {
    tap({10, 10});
    const float ballBottom = game->ball->getPositionY() - 35;
    // An opening around the ball: it passes between the bars.
    holdBallAt(leftBar()->getContentSize().width + winSize().width * 0.2f);
    placeFirstPairAt(ballBottom - 50 + 5); // top at the ball's bottom after this frame
    step();
    EXPECT_EQ(game->score, 0) << "a top level with the ball's bottom has not passed it";
    holdBallAt(leftBar()->getContentSize().width + winSize().width * 0.2f);
    step();
    EXPECT_EQ(game->score, 1);
    EXPECT_EQ(leftBar()->getTag(), -1);
    EXPECT_EQ(played("sfx_point.mp3"), 1);
    holdBallAt(leftBar()->getContentSize().width + winSize().width * 0.2f);
    step();
    EXPECT_EQ(game->score, 1);
}

TEST_F(Swing, RetryKeepsTheDirectionAndResetsTheStage) {
    startSwing(GameSwing::kMaster);
    tap({10, 10}); // left
    tap({10, 10}); // right: the last direction of this game
    game->ball->setPositionX(winSize().width); // a wall
    step(900);
    ASSERT_NE(result(), nullptr);
    result()->again(nullptr);
    EXPECT_EQ(results().size(), 0u);
    EXPECT_EQ(game->gameState, GameSwing::kReady);
    EXPECT_EQ(game->score, 0);
    EXPECT_FLOAT_EQ(game->fallSpeed, -5);
    ASSERT_EQ(game->bars.active.size(), 2u);
    ASSERT_EQ(game->hammers.active.size(), 2u);
    for (Node* hammer : game->hammers.free) EXPECT_FALSE(hammer->isVisible());
    EXPECT_EQ(game->ball->getNumberOfRunningActions(), 1u) << "one bob, not one per game";
    EXPECT_EQ(game->ball->getChildByTag(GameSwing::kWing)->getNumberOfRunningActions(), 1u);
    tap({10, 10});
    EXPECT_FLOAT_EQ(game->sidewaysAcceleration, -20) << "the opposite of the last game's last direction";
    step(20);
    EXPECT_EQ(game->gameState, GameSwing::kPlaying);
    EXPECT_FLOAT_EQ(leftBar()->getPositionY(), winSize().height - 80 - 100) << "the layer runs again";
}
