// The parts every mode shares: the pool, the one-result guard, and the bot hook with its "stop at N".
#include <gtest/gtest.h>

#include "ModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameClassic.h"
#include "game/Pool.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "platform/PlatformHooks.h"

using namespace eng;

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
    EXPECT_EQ(revived, 2);
    EXPECT_EQ(pool.oldest(), &a);

    EXPECT_TRUE(pool.giveBack(&b));
    EXPECT_FALSE(pool.giveBack(&b)) << "already free";
    EXPECT_EQ(pool.free.size(), 1u);
    EXPECT_TRUE(pool.giveBack(&a));
    EXPECT_EQ(pool.take(make, revive), &a) << "the last given back comes first";

    int retired = 0;
    pool.giveBackAll([&](int*) { ++retired; });
    EXPECT_EQ(retired, 2);
    EXPECT_TRUE(pool.active.empty());
    EXPECT_EQ(pool.free.size(), 3u);
}

class ModeParts : public test::ModeFixture {
protected:
    void TearDown() override {
        launchOptions().autoplayMissAfter = -1;
        ModeFixture::TearDown();
    }
};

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
        EXPECT_EQ(resultScoreText(), "0.007") << "the first end's screen stays";
    }
}

TEST_F(ModeParts, TheBotStopsActingAtTheAskedScoreOnASteppingBoard) {
    GameClassic* classic = startMode<GameClassic>(kModeClassic, 2);
    ASSERT_TRUE(classic);
    launchOptions().autoplayMissAfter = 7;
    AutoPlayer player;
    playWithBot(player, 600);
    EXPECT_EQ(classic->score, 7);
    EXPECT_FALSE(classic->gameOver) << "a stepping board waits for the next tap";
}

TEST_F(ModeParts, AModeWithoutABotIdles) {
    class Idle : public BaseGameLayer {
    public:
        Idle() : BaseGameLayer(0) {}
    };
    auto* idle = new Idle();
    idle->init();
    idle->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(idle);
    Director::instance().runWithScene(scene);
    int touches = 0;
    EventListenerTouchOneByOne* spy = EventListenerTouchOneByOne::create();
    spy->onTouchBegan = [&](Touch*, Event*) { return ++touches, false; };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(spy, -1);
    AutoPlayer player;
    EXPECT_EQ(AutoPlayer::findModeLayer(), idle);
    for (int i = 0; i < 30; ++i) player.step(), step();
    EXPECT_EQ(touches, 0);
    Director::instance().getEventDispatcher().removeEventListener(spy);
}
