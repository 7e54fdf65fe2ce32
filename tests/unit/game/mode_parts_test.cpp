// The parts every mode shares: the pool, the one-result guard, the bot hook with its "stop at N", and the
// runner's commands that open a mode and set that N.
#include <gtest/gtest.h>

#include "ModeFixture.h"
#include "RunnerCommands.h"
#include "game/AutoPlayer.h"
#include "game/GameClassic.h"
#include "game/GameFlappyBird.h"
#include "game/Pool.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "platform/PlatformHooks.h"

using namespace eng;

// The expected order shows that free is used from its front: {&a, &b} hands out a first, and an
// item given back goes ahead of those already there.
TEST(Pool, TakesTheItemGivenBackLastAndNeverListsOneTwice) {
    int a = 1, b = 2, made = 0, revived = 0;
    int extra = 3;
    Pool<int> pool;
    pool.free = {&a, &b};
    auto make = [&] {
        ++made;
        return &extra;
    };
    auto revive = [&](int*) { ++revived; };
    EXPECT_EQ(pool.take(make, revive), &a);
    EXPECT_EQ(pool.take(make, revive), &b);
    EXPECT_EQ(pool.take(make, revive), &extra) << "an empty free list makes a new one";
    EXPECT_EQ(made, 1);
    // revive ran for a and b, which came off the free list, and not for the item that make had
    // just built.
    EXPECT_EQ(revived, 2);
    // The active items keep the order in which they were taken, a, b, extra, so the oldest is a.
    EXPECT_EQ(pool.oldest(), &a);

    EXPECT_TRUE(pool.giveBack(&b));
    EXPECT_FALSE(pool.giveBack(&b)) << "already free";
    EXPECT_EQ(pool.free.size(), 1u);
    EXPECT_TRUE(pool.giveBack(&a));
    EXPECT_EQ(pool.take(make, revive), &a) << "the last given back comes first";

    int retired = 0;
    pool.giveBackAll([&](int*) { ++retired; });
    // a was taken again and extra never went back, so two items were active. With b, already free,
    // that makes the three counted below.
    EXPECT_EQ(retired, 2);
    EXPECT_TRUE(pool.active.empty());
    EXPECT_EQ(pool.free.size(), 3u);
}

class ModeParts : public test::ModeFixture {
protected:
    // The miss count is static and would carry over into the next test's bots; -1 means no count
    // is set.
    void TearDown() override {
        AutoPlayer::setMissAfter(-1);
        ModeFixture::TearDown();
    }
};

// Each case starts a fresh run, ends it with a score of 7, then ends it again in another way. The
// second call must neither add a screen nor replace the first.
TEST_F(ModeParts, ARunShowsOneResultScreenWhateverEndsItAgain) {
    struct Case {
        const char* name;
        void (*secondEnd)(GameLayer&);
    } cases[] = {
        {"white tile", [](GameLayer& b) { b.end(Color3B{1, 2, 3}); }},
        {"picture", [](GameLayer& b) { b.endWithFileName("IceBlockBig.png", 4); }},
        {"course done", [](GameLayer& b) { b.complete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameClassic* classic = startMode<GameClassic>(kModeClassic, 0);
        ASSERT_TRUE(classic);
        ASSERT_TRUE(tapNext());
        classic->endWithColor({9, 9, 9}, 7);
        c.secondEnd(*classic);
        EXPECT_EQ(resultCount(), 1);
        // The score is shown in thousandths, so 7 reads as 0.007. The picture case passes 4, which
        // lets the text tell the two ends apart.
        EXPECT_EQ(resultScoreText(), "0.007") << "the first end's screen stays";
    }
}

TEST_F(ModeParts, TheBotStopsActingAtTheAskedScoreOnASteppingBoard) {
    GameClassic* classic = startMode<GameClassic>(kModeClassic, 2);
    ASSERT_TRUE(classic);
    AutoPlayer::setMissAfter(7);
    AutoPlayer player;
    playWithBot(player, 600);
    // The bot must stop exactly at the count, neither one tap short nor one past it.
    EXPECT_EQ(classic->score, 7);
    EXPECT_FALSE(classic->gameOver) << "a stepping board waits for the next tap";
}

// The cases run in order on one shared miss count. "on" has to clear the 7 set before it, and 0 is
// a real count, distinct from -1. "off" clears that 0, so the refused commands after it must leave
// -1 untouched.
TEST_F(ModeParts, TheRunnersCommandsOpenModesSetTheMissCountAndTellTheNetworkIdle) {
    RunnerCommands::install();
    struct Case {
        const char* command;
        std::vector<std::string> args;
        std::string reply;
        int missAfter; // the bots' count after it
    } cases[] = {
        {"autoplay", {"miss", "7"}, "", 7},
        {"autoplay", {"on"}, "", -1},
        {"autoplay", {"miss", "0"}, "", 0},
        {"autoplay", {"off"}, "", -1},
        {"autoplay", {"miss", "-3"}, "autoplay takes on, off or miss N (N from 0 to 9999)", -1},
        {"autoplay", {"sideways"}, "autoplay takes on, off or miss N (N from 0 to 9999)", -1},
        {"start", {"Bogus", "0"}, "unknown mode \"Bogus\" (a catalogue name such as Classic, or 0 to 32)", -1},
        {"start", {"Classic", "4"}, "mode Classic has no sub-mode 4 (0 to 3)", -1},
        {"start", {"Classic"}, "start takes a mode and a sub-mode from 0 to 9999", -1},
        {"start", {"Classic", "x"}, "start takes a mode and a sub-mode from 0 to 9999", -1},
        {"waitnet", {}, "", -1},
    };
    for (const Case& c : cases) {
        // A command that succeeds answers with an empty string; a refused one answers with the
        // text to show.
        EXPECT_EQ(runRunnerCommand(c.command, c.args), c.reply) << c.command << " " << testing::PrintToString(c.args);
        EXPECT_EQ(AutoPlayer::missAfter(), c.missAfter) << c.command << " " << testing::PrintToString(c.args);
    }
    EXPECT_EQ(runRunnerCommand("start", {"Flappy", "0"}), "");
    // One logic step is run before the running scene is searched for the mode.
    Director::instance().stepLogic(1.0f / 60);
    EXPECT_NE(dynamic_cast<GameFlappyBird*>(AutoPlayer::findModeLayer()), nullptr) << "the mode runs";
    // Handlers are registered globally, so each one is cleared here and later tests do not find
    // it.
    for (const char* name : {"start", "waitnet", "autoplay"}) setRunnerCommand(name, nullptr);
}

TEST_F(ModeParts, AModeWithoutABotIdles) {
    class Idle : public BaseGameLayer {
    public:
        Idle() : BaseGameLayer(0) {}
    };
    auto* idle = new Idle();
    idle->init();
    // The creating reference goes to the autorelease pool, which leaves the scene to keep the
    // layer alive.
    idle->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(idle);
    Director::instance().runWithScene(scene);
    int touches = 0;
    EventListenerTouchOneByOne* spy = EventListenerTouchOneByOne::create();
    // The comma counts the touch first and then returns false, so the spy sees it without claiming
    // it.
    spy->onTouchBegan = [&](Touch*, Event*) { return ++touches, false; };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(spy, -1);
    AutoPlayer player;
    EXPECT_EQ(AutoPlayer::findModeLayer(), idle);
    for (int i = 0; i < 30; ++i) player.step(), step();
    EXPECT_EQ(touches, 0);
    // The spy captures a local counter by reference, so it must be gone before the test returns.
    Director::instance().getEventDispatcher().removeEventListener(spy);
}
