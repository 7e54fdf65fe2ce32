// What every action mini-game shares: a missing stage picture fails the build instead of hanging, motion
// follows the frame step, the point sound.
#include <gtest/gtest.h>

#include "MiniGameFixture.h"
#include "files/Files.h"
#include <functional>

#include "game/GameFlappyBird.h"
#include "game/GameForce.h"
#include "game/GameJumping.h"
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

TEST_F(MiniGame, ThePointSoundIsTheChime) {
    MiniGameLayer::playPointSound();
    EXPECT_EQ(played("sfx_point.mp3"), 1);
}
