// What every action mini-game shares: a missing stage picture fails the build instead of hanging, the ready
// step before the first touch, motion follows the frame step, the point sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "MiniGameFixture.h"
#include "files/Files.h"

#include "game/GameFlappyBird.h"
#include "game/GameForce.h"
#include "game/GameJumping.h"
#include "game/GameMagicCube.h"
#include "game/GameSweep.h"
#include "game/GridNode.h"
#include "game/GameSwing.h"
#include "game/LineTrack.h"
#include "game/GameRunning.h"
#include "game/MiniGameLayer.h"
#include "scene/Sprite.h"

using namespace eng;

class MiniGame : public test::MiniGameFixture {};

TEST_F(MiniGame, AMissingStagePictureFailsTheBuildInsteadOfLayingPiecesForEver) {
    // Only the fonts can be found: every ground and strip picture is missing (size 0).
    Files::instance().setSearchPaths({"res/fonts"});
    for (GameMode mode : {kModeFlappy, kModeRunning, kModeJumping, kModeForce})
        EXPECT_EQ(BaseGameLayer::create(mode, 0), nullptr) << "mode " << mode;
}

TEST_F(MiniGame, LayingStopsAtAPieceWithoutSize) {
    struct Case {
        const char* name;
        std::vector<float> pieces; // lengths of the pieces placed, in turn
        bool onePast;
        bool laid;
        int placed;
    } cases[] = {
        {"covers the length", {300, 300, 300}, false, true, 3},
        {"one past the end", {300, 300, 300, 300}, true, true, 4},
        {"first piece missing", {0}, true, false, 1},
        {"a later piece missing", {300, 0}, false, false, 2},
    };
    for (const Case& c : cases) {
        int placed = 0;
        const bool laid = MiniGameLayer::layPieces(768, c.onePast, [&](float) { return c.pieces[placed++]; }, "test");
        EXPECT_EQ(laid, c.laid) << c.name;
        EXPECT_EQ(placed, c.placed) << c.name;
    }
}

TEST_F(MiniGame, EachGameWaitsWithItsHintUntilTheFirstTouchAndAgainAfterARetry) {
    struct Case {
        GameMode mode;
        std::function<Node*(BaseGameLayer*)> hint;
        std::function<bool(BaseGameLayer*)> started; // what the game set going on its first touch
    } cases[] = {
        {kModeFlappy, [](BaseGameLayer* l) { return static_cast<GameFlappyBird*>(l)->helpFinger; },
         [](BaseGameLayer* l) { return static_cast<GameFlappyBird*>(l)->bird->getNumberOfRunningActions() == 0; }},
        {kModeSwing, [](BaseGameLayer* l) { return static_cast<GameSwing*>(l)->helpFinger; },
         [](BaseGameLayer* l) { return static_cast<GameSwing*>(l)->ball->getNumberOfRunningActions() == 0; }},
        {kModeForce, [](BaseGameLayer* l) { return static_cast<GameForce*>(l)->helpFinger; }, nullptr},
        {kModeJumping, [](BaseGameLayer* l) { return static_cast<GameJumping*>(l)->helpNode; },
         [](BaseGameLayer* l) { return static_cast<GameJumping*>(l)->tracks[0]->running; }},
        {kModeSweep, [](BaseGameLayer* l) { return static_cast<GameSweep*>(l)->helpNode; },
         [](BaseGameLayer* l) { return static_cast<GameSweep*>(l)->targetGrid->getNumberOfRunningActions() > 0; }},
        {kModeRunning, [](BaseGameLayer* l) { return static_cast<GameRunning*>(l)->arrows; }, nullptr},
        {kModeMagicCube, [](BaseGameLayer* l) { return static_cast<GameMagicCube*>(l)->helpFinger; }, nullptr},
    };
    for (const Case& c : cases) {
        BaseGameLayer* game = start<BaseGameLayer>(c.mode, 0);
        ASSERT_NE(game, nullptr) << "mode " << c.mode;
        step(10);
        EXPECT_EQ(game->gameState, MiniGameLayer::kReady) << "mode " << c.mode << ": frames alone do not start it";
        EXPECT_TRUE(c.hint(game)->isVisible()) << "mode " << c.mode;
        if (c.started) {
            EXPECT_FALSE(c.started(game)) << "mode " << c.mode << ": set going before the first touch";
        }
        tap({384, 700});
        EXPECT_EQ(game->gameState, MiniGameLayer::kPlaying) << "mode " << c.mode;
        EXPECT_FALSE(c.hint(game)->isVisible()) << "mode " << c.mode;
        if (c.started) {
            EXPECT_TRUE(c.started(game)) << "mode " << c.mode << ": not set going by the first touch";
        }
        game->again();
        EXPECT_EQ(game->gameState, MiniGameLayer::kReady) << "mode " << c.mode << " after a retry";
        EXPECT_TRUE(c.hint(game)->isVisible()) << "mode " << c.mode << " after a retry";
        // A touch once the run is over starts nothing.
        game->gameState = MiniGameLayer::kOver;
        tap({384, 700});
        EXPECT_EQ(game->gameState, MiniGameLayer::kOver) << "mode " << c.mode;
        EXPECT_TRUE(c.hint(game)->isVisible()) << "mode " << c.mode << ": hidden by a touch after the end";
    }
}

TEST_F(MiniGame, MotionPerSecondIsTheSameAtAnyFrameRate) {
    // Speeds are per 60 Hz frame: a second of play moves as far in 60 steps as in 30 (or 120).
    struct Case {
        GameMode mode;
        float perSecond;
        std::function<float(BaseGameLayer*)> watched; // a position that moves at the game's speed
    } cases[] = {
        {kModeRunning, 17 * 60, [](BaseGameLayer* l) { return static_cast<GameRunning*>(l)->blocks.active[0]->getPositionY(); }},
        {kModeForce, 15 * 60, [](BaseGameLayer* l) { return static_cast<GameForce*>(l)->blocks.active[0]->getPositionY(); }},
        {kModeJumping, 5 * 60, [](BaseGameLayer* l) {
             return static_cast<GameJumping*>(l)->tracks[0]->blocks.active[0]->getPositionX(); }},
    };
    for (const Case& c : cases) {
        for (int steps : {30, 60, 120}) {
            BaseGameLayer* game = start<BaseGameLayer>(c.mode, 0);
            ASSERT_NE(game, nullptr);
            tap({384, 1000});
            const float before = c.watched(game);
            step(steps, 1.0f / static_cast<float>(steps));
            EXPECT_NEAR(before - c.watched(game), c.perSecond, 0.05f) << "mode " << c.mode << ", " << steps << " Hz";
        }
    }
}

TEST_F(MiniGame, FlapsAndJumpsReachTheSameHeightsAtEveryRate) {
    // Two taps, then on to the end: the highest point before the second (above the start) and where the
    // player is at the end are the 60 Hz game's at 90, 120 and 144 Hz (Swing: its sideways swing).
    struct Case {
        const char* name;
        GameMode mode;
        float second, seconds; // the second tap and the end: whole frames at each rate
        float rise; // of the first tap at 60 Hz: frames of v, v - g/60, ... while positive
        std::function<float(BaseGameLayer*)> watched;
        std::function<void(BaseGameLayer*)> clear; // each frame: obstacles out of the way
    } cases[] = {
        {"Flappy flap", kModeFlappy, 5.0f / 6, 1.5f, 90.75f,
         [](BaseGameLayer* l) { return static_cast<GameFlappyBird*>(l)->bird->getPositionY(); },
         [](BaseGameLayer* l) {
             for (Sprite* pipe : static_cast<GameFlappyBird*>(l)->pipes.active) pipe->setPositionX(1e5f);
         }},
        {"Jumping jump", kModeJumping, 5.0f / 6, 1.5f, 108,
         [](BaseGameLayer* l) { return static_cast<GameJumping*>(l)->tracks[0]->ball->getPositionY(); },
         [](BaseGameLayer* l) {
             for (Sprite* block : static_cast<GameJumping*>(l)->tracks[0]->blocks.active) block->setPositionX(1e5f);
         }},
        {"Magic cube jump", kModeMagicCube, 5.0f / 6, 1.5f, 142.5f,
         [](BaseGameLayer* l) { return static_cast<GameMagicCube*>(l)->cube->getPositionY(); },
         [](BaseGameLayer* l) { static_cast<GameMagicCube*>(l)->platform->setPositionX(0); }},
        {"Swing sideways", kModeSwing, 1.0f / 3, 1, 0,
         [](BaseGameLayer* l) { return static_cast<GameSwing*>(l)->ball->getPositionX(); }, [](BaseGameLayer*) {}},
    };
    for (const Case& c : cases) {
        float riseAt60 = 0, endAt60 = 0;
        for (const float hz : {60.0f, 90.0f, 120.0f, 144.0f}) {
            BaseGameLayer* game = start<BaseGameLayer>(c.mode, 0);
            ASSERT_NE(game, nullptr);
            const float start = c.watched(game);
            const long frames = std::lround(c.seconds * hz), second = std::lround(c.second * hz);
            float highest = start;
            for (long frame = 0; frame < frames; ++frame) {
                if (frame == 0 || frame == second) tap({384, 700});
                c.clear(game);
                step(1, 1 / hz);
                if (frame < second) highest = std::max(highest, c.watched(game));
            }
            ASSERT_EQ(game->gameState, MiniGameLayer::kPlaying) << c.name << " at " << hz << " Hz";
            const float end = c.watched(game);
            if (hz == 60) {
                riseAt60 = highest - start, endAt60 = end;
                if (c.rise > 0) {
                    EXPECT_NEAR(riseAt60, c.rise, 1e-3) << c.name << ": the rise of the rule's frames";
                }
            }
            // The highest frame lies within a fraction of a frame's motion of the true top.
            EXPECT_NEAR(highest - start, riseAt60, 0.2f) << c.name << " at " << hz << " Hz";
            EXPECT_NEAR(end, endAt60, 0.1f) << c.name << " at " << hz << " Hz";
        }
    }
}

TEST_F(MiniGame, ThePointSoundIsTheChime) {
    MiniGameLayer::playPointSound();
    EXPECT_EQ(played("sfx_point.mp3"), 1);
}
