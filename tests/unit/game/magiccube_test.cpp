// Magic cube's rules: the start platform and the first pair, jumps and the spin, stepping off a ledge,
// landing on a ledge's very edge, a column tested before a ledge, scoring, the two ends and the retry.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "MiniGameFixture.h"
#include "game/GameMagicCube.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"
#include "game/GameMode.h"

using namespace eng;

class MagicCube : public test::MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        game = start<GameMagicCube>(kModeMagicCube);
        ASSERT_NE(game, nullptr);
    }
    float side() const { return game->cube->getContentSize().height; }
    /// Starts the game and runs until the first pair is on screen, the cube standing on the platform.
    void playUntilTheFirstPair() {
        tap({10, 10});
        while (game->columns.active.empty()) {
            game->velocity = 0;
            game->standingOn = game->platformLedge;
            game->cube->setPositionY(game->platform->getContentSize().height + side() * 0.5f);
            step();
        }
    }
    Sprite* upper() const { return game->columns.active[0]; }
    Sprite* lower() const { return game->columns.active[1]; }
    Sprite* ledge() const { return game->ledges.active[0]; }
    /// Moves the first pair so that its left edge is at `x`.
    void placePair(float x) {
        for (Sprite* s : {upper(), lower(), ledge()}) s->setPositionX(x);
    }
    /// The cube airborne at (its x, `bottom` + half a side), moving `velocity` per frame.
    void airborneAt(float bottom, float velocity) {
        game->standingOn = nullptr;
        game->cube->setPositionY(bottom + side() * 0.5f);
        game->velocity = velocity;
    }
    float cubeLeft() const { return game->cube->getPositionX() - side() * 0.5f; }
    GameMagicCube* game = nullptr;
};

TEST_F(MagicCube, ReadyOnThePlatformAndTheFirstTapJumps) {
    const Size size = winSize();
    EXPECT_FLOAT_EQ(side(), size.width * 0.08f);
    EXPECT_EQ(game->cube->getColor(), (Color3B{255, 0, 0}));
    EXPECT_FLOAT_EQ(game->cube->getPositionX(), size.width * 0.3f);
    EXPECT_FLOAT_EQ(game->cube->getPositionY(), size.height * 0.35f + 20 + side() * 0.5f);
    EXPECT_EQ(game->standingOn, game->platformLedge);
    EXPECT_EQ(game->scoreLabel->getString(), "0");
    step(30);
    EXPECT_FLOAT_EQ(game->platform->getPositionX(), 0) << "nothing moves before the first tap";
    tap({10, 10});
    EXPECT_EQ(game->gameState, GameMagicCube::kPlaying);
    EXPECT_FALSE(game->helpFinger->isVisible());
    EXPECT_EQ(game->standingOn, nullptr);
    EXPECT_EQ(played("touch.m4a"), 0) << "taps make no sound";
    const float y = game->cube->getPositionY();
    step();
    EXPECT_FLOAT_EQ(game->cube->getPositionY(), y + 15);
    EXPECT_FLOAT_EQ(game->velocity, 15 - 50.0f / 60);
    EXPECT_FLOAT_EQ(game->cube->getRotation(), 2);
    EXPECT_FLOAT_EQ(game->platform->getPositionX(), -7);
    // Taps in mid-air keep it up: each resets the velocity.
    for (int i = 0; i < 120; ++i) {
        if (i % 6 == 0) tap({10, 10});
        step();
    }
    EXPECT_EQ(game->gameState, GameMagicCube::kPlaying);
    EXPECT_FLOAT_EQ(game->cube->getPositionY(), size.height + side() * 0.5f) << "held just above the top";
}

TEST_F(MagicCube, TheFirstPairComesOnceThePlatformEndIsHalfAWidthIn) {
    const float W = winSize().width;
    tap({10, 10});
    int frames = 0;
    while (game->columns.active.empty() && frames < 1000) {
        game->standingOn = game->platformLedge; // keep it walking
        game->velocity = 0;
        step();
        ++frames;
    }
    const float right = game->platform->getPositionX() + W * 1.5f;
    EXPECT_LT(right + W * 0.5f, W);
    EXPECT_GE(right + 7 + W * 0.5f, W) << "not a frame late";
    ASSERT_EQ(game->columns.active.size(), 2u);
    ASSERT_EQ(game->ledges.active.size(), 1u);
    // Sizes from their ranges; the gap between the columns is H x 0.25, the ledge on the lower one.
    const float H = winSize().height;
    EXPECT_EQ(upper()->getTag(), GameMagicCube::kUpperColumn);
    EXPECT_EQ(lower()->getTag(), GameMagicCube::kLowerColumn);
    EXPECT_EQ(ledge()->getTag(), GameMagicCube::kLedge);
    const float lowerHeight = lower()->getContentSize().height;
    EXPECT_GE(lowerHeight, H * 0.2f);
    EXPECT_LT(lowerHeight, H * 0.6f);
    EXPECT_NEAR(upper()->getBoundingBox().getMinY() - lowerHeight, H * 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(ledge()->getPositionY(), lowerHeight);
    EXPECT_EQ(upper()->getColor(), game->gameColour);
    EXPECT_EQ(ledge()->getColor(), (Color3B{166, 166, 166}));
}

TEST_F(MagicCube, PairsComeExactlyASpacingApartWhateverTheFrameStep) {
    // The first pair a spacing after the platform's end, each next one a spacing after the last one's
    // right edge: never a frame's motion more.
    for (const float dt : kFrameSteps) {
        game = start<GameMagicCube>(kModeMagicCube);
        tap({10, 10});
        bool sawFirst = false;
        int made = 0;
        const Sprite* newest = nullptr;
        for (float time = 0; time < 12; time += dt) {
            game->standingOn = nullptr; // hanging still, out of the columns' way
            game->velocity = 0;
            game->cube->setPosition(-1000, winSize().height * 0.5f);
            step(1, dt);
            const auto& columns = game->columns.active;
            if (!columns.empty() && columns.back() != newest) ++made;
            newest = columns.empty() ? nullptr : columns.back();
            if (game->platform->isVisible() && !columns.empty()) {
                sawFirst = true;
                const float platformRight = game->platform->getPositionX() + game->platform->getContentSize().width;
                ASSERT_NEAR(columns[1]->getPositionX() - platformRight, game->pairSpacing, 0.05f) << "dt " << dt;
            }
            for (size_t lower = 3; lower < columns.size(); lower += 2)
                ASSERT_NEAR(columns[lower]->getPositionX() - columns[lower - 2]->getBoundingBox().getMaxX(),
                            game->pairSpacing, 0.05f)
                    << "dt " << dt;
        }
        EXPECT_TRUE(sawFirst) << "dt " << dt;
        EXPECT_FALSE(game->platform->isVisible()) << "dt " << dt;
        EXPECT_GE(made, 3) << "dt " << dt;
    }
}

TEST_F(MagicCube, WalkingOffALedgeDropsAtSevenAndAHalf) {
    tap({10, 10});
    game->standingOn = game->platformLedge;
    game->velocity = 0;
    // The platform's end reaches the cube's left edge after this frame (7 a frame): it is still standing.
    const float W = winSize().width;
    game->platform->setPositionX(cubeLeft() - W * 1.5f + 14);
    step();
    EXPECT_EQ(game->standingOn, game->platformLedge);
    step();
    EXPECT_EQ(game->standingOn, nullptr) << "the left edge level with the ledge's end steps off";
    EXPECT_FLOAT_EQ(game->velocity, -7.5f);
}

TEST_F(MagicCube, LandingOnALedgeEvenByItsVeryEdge) {
    playUntilTheFirstPair();
    const float ledgeTop = ledge()->getPositionY() + 20;
    struct Case {
        const char* what;
        float ledgeLeft; // relative to the right edge of the cube's box after the frame's scroll and spin
        bool lands;
    } cases[] = {
        {"overlapping by a sliver", -0.5f, true},
        {"just clear of it", 0.5f, false},
    };
    const float spunHalf = side() * 0.5f * (std::cos(2 * M_PI / 180) + std::sin(2 * M_PI / 180)); // 2 degrees
    for (const Case& c : cases) {
        placePair(game->cube->getPositionX() + spunHalf + c.ledgeLeft + 7);
        airborneAt(ledgeTop + 5, -6); // crosses the ledge top this frame
        game->cube->setRotation(0);
        step();
        EXPECT_EQ(game->standingOn == ledge(), c.lands) << c.what;
        if (c.lands) {
            EXPECT_FLOAT_EQ(game->cube->getPositionY(), ledgeTop + side() * 0.5f) << c.what;
            EXPECT_FLOAT_EQ(game->cube->getRotation(), 0) << c.what;
        }
        EXPECT_EQ(game->gameState, GameMagicCube::kPlaying) << c.what;
    }
}

TEST_F(MagicCube, AColumnHitInTheSameFrameAsALedgeWins) {
    playUntilTheFirstPair();
    // A fast fall ends level with the lower column's top inside the 20-unit ledge: both touch the cube.
    placePair(cubeLeft() + 7);
    const float ledgeY = ledge()->getPositionY();
    airborneAt(ledgeY + 35, -40); // ends 5 below the ledge top
    step();
    EXPECT_EQ(game->gameState, GameMagicCube::kFalling);
    EXPECT_EQ(game->standingOn, nullptr);
    EXPECT_FLOAT_EQ(game->velocity, -15);
    EXPECT_EQ(played("error.m4a"), 1);
    EXPECT_EQ(results().size(), 0u) << "the cube drops off the screen first";
    tap({10, 10});
    EXPECT_FLOAT_EQ(game->velocity, -15) << "taps are refused while falling";
    step(200);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(result()->getLocalZOrder(), 4);
    EXPECT_EQ(result()->background->getColor(), (Color3B{0, 198, 234}));
}

TEST_F(MagicCube, APassedPairScoresOnceAndItsUpperColumnNoLongerHits) {
    playUntilTheFirstPair();
    const float width = upper()->getContentSize().width;
    placePair(cubeLeft() - width + 7); // right edge exactly at the cube's left edge after this frame
    const float inTheGap = ledge()->getPositionY() + 60;
    airborneAt(inTheGap, 0);
    step();
    EXPECT_EQ(game->score, 0) << "an edge level with the cube's left edge has not been passed";
    airborneAt(inTheGap, 0);
    step();
    EXPECT_EQ(game->score, 1);
    EXPECT_EQ(upper()->getTag(), -1);
    EXPECT_EQ(played("sfx_point.mp3"), 1);
    // Back over the passed upper column (moved under the cube): no hit.
    placePair(cubeLeft());
    airborneAt(upper()->getBoundingBox().getMinY() + 10, 0);
    step();
    EXPECT_EQ(game->gameState, GameMagicCube::kPlaying);
    EXPECT_EQ(game->score, 1);
}

TEST_F(MagicCube, FallingOffTheBottomEndsAtOnceAndSilently) {
    playUntilTheFirstPair();
    placePair(winSize().width); // nothing under the cube
    game->platform->setVisible(false);
    airborneAt(-side() + 1, -2); // its top goes below 0 this frame
    step();
    EXPECT_EQ(results().size(), 1u);
    EXPECT_EQ(played("error.m4a"), 0);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeMagicCube, 0)), 0);
}

TEST_F(MagicCube, RetryDrawsTheGameColourAgain) {
    std::set<int> colours;
    for (int game_ = 0; game_ < 12; ++game_) {
        tap({10, 10});
        game->platform->setVisible(false);
        step(200);
        ASSERT_NE(result(), nullptr);
        result()->again(nullptr);
        EXPECT_EQ(results().size(), 0u);
        EXPECT_EQ(game->gameState, GameMagicCube::kReady);
        EXPECT_TRUE(game->platform->isVisible());
        EXPECT_FLOAT_EQ(game->platform->getPositionX(), 0);
        EXPECT_TRUE(game->columns.active.empty());
        EXPECT_EQ(game->standingOn, game->platformLedge);
        EXPECT_EQ(game->cube->getColor(), (Color3B{255, 0, 0}));
        EXPECT_EQ(game->platformColumn->getColor(), game->gameColour);
        colours.insert(game->gameColour.r * 65536 + game->gameColour.g * 256 + game->gameColour.b);
    }
    EXPECT_GT(colours.size(), 1u);
}
