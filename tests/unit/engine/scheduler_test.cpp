#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#define MAROVEL_ALLOCATION_COUNTS_ONLY // the glyph cache's test holds the counter's replacements
#include "AllocationCounter.h"
#include "base/Scheduler.h"

using namespace eng;

namespace {
int g_owner1, g_owner2, g_owner3; // distinct addresses to use as targets
constexpr float kFrame = 1.0f / 60;
} // namespace

TEST(Scheduler, IntervalTimersFireOnTheirBeatWithTheElapsedTime) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        int expectedCalls;
    } cases[] = {
        {0, kRepeatForever, 0, 10, 10},   // every frame
        {0.1f, kRepeatForever, 0, 60, 10}, // six frames a beat
        {0, 0, 0.5f, 60, 1},              // once after a delay
        {0.2f, 2, 0, 120, 3},             // three calls, then done
        {0.1f, kRepeatForever, 1.0f, 60, 0},
    };
    for (const Case& c : cases) {
        Scheduler s;
        int calls = 0;
        float total = 0;
        s.schedule([&](float dt) { ++calls, total += dt; }, &g_owner1, c.interval, c.repeat, c.delay, false, "t");
        for (int i = 0; i < c.frames; ++i) s.update(kFrame);
        EXPECT_EQ(calls, c.expectedCalls) << "interval " << c.interval << " delay " << c.delay;
        if (c.interval == 0 && c.delay == 0) {
            EXPECT_NEAR(total, c.frames * kFrame, 1e-4);
        }
    }
}

TEST(Scheduler, AnIntervalKeepsItsRateOnAnyFrameStep) {
    // 0.05 s is no whole number of frames at 90 or 144 Hz: the beat must not stretch to the next frame's
    // multiple (it did: 18 calls a second at 90 Hz), and the callbacks still add up to the time run.
    for (const float hz : {60.0f, 90.0f, 120.0f, 144.0f}) {
        Scheduler s;
        int calls = 0;
        double total = 0;
        s.schedule([&](float dt) { ++calls, total += dt; }, &g_owner1, 0.05f, kRepeatForever, 0, false, "tick");
        const int frames = static_cast<int>(10 * hz);
        for (int i = 0; i < frames; ++i) s.update(1 / hz);
        EXPECT_GE(calls, 199) << hz << " Hz";
        EXPECT_LE(calls, 200) << hz << " Hz";
        EXPECT_NEAR(total, 10.0, 0.05 + 1 / hz) << hz << " Hz"; // all but the time since the last call
    }
}

TEST(Scheduler, ALongFrameFiresARepeatingTimerOnceAndStartsAfresh) {
    Scheduler s;
    std::vector<float> calls;
    s.schedule([&](float dt) { calls.push_back(dt); }, &g_owner1, 0.1f, kRepeatForever, 0, false, "t");
    s.update(0.35f);
    for (int i = 0; i < 5; ++i) s.update(kFrame);
    ASSERT_EQ(calls.size(), 1u); // no burst of the three beats the stall ran past
    EXPECT_FLOAT_EQ(calls[0], 0.35f);
    s.update(kFrame);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[1], 6 * kFrame, 1e-5);
}

TEST(Scheduler, OnceAfterDelayReportsTheWholeWait) {
    Scheduler s;
    float reported = 0;
    s.schedule([&](float dt) { reported = dt; }, &g_owner1, 0, 0, 0.5f, false, "once");
    for (int i = 0; i < 40; ++i) s.update(kFrame);
    EXPECT_NEAR(reported, 30 * kFrame, 1e-4);
    EXPECT_FALSE(s.isScheduled("once", &g_owner1));
}

TEST(Scheduler, PauseStopsATargetAndResumeGoesOn) {
    Scheduler s;
    int a = 0, b = 0;
    s.schedule([&](float) { ++a; }, &g_owner1, 0, kRepeatForever, 0, false, "a");
    s.scheduleUpdate(&g_owner2, 0, [&](float) { ++b; }, false);
    s.pauseTarget(&g_owner1);
    for (int i = 0; i < 5; ++i) s.update(kFrame);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 5);
    s.resumeTarget(&g_owner1);
    s.update(kFrame);
    EXPECT_EQ(a, 1);
    // A target paused before anything is scheduled starts paused.
    Scheduler t;
    int c = 0;
    t.pauseTarget(&g_owner1);
    t.schedule([&](float) { ++c; }, &g_owner1, 0, kRepeatForever, 0, false, "c");
    t.update(kFrame);
    EXPECT_EQ(c, 0);
}

TEST(Scheduler, UpdatesRunByPriorityAndCallbacksMayChangeTheSchedule) {
    Scheduler s;
    std::vector<std::string> order;
    s.scheduleUpdate(&g_owner1, 5, [&](float) { order.push_back("late"); }, false);
    s.scheduleUpdate(&g_owner2, -5, [&](float) {
        order.push_back("early");
        s.unscheduleUpdate(&g_owner1); // removing another target mid-frame is safe and immediate
    }, false);
    s.update(kFrame);
    s.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "early"}));

    Scheduler t;
    int added = 0, self = 0;
    t.schedule([&](float) {
        ++self;
        t.unschedule("self", &g_owner1); // a timer removing itself
        t.schedule([&](float) { ++added; }, &g_owner1, 0, kRepeatForever, 0, false, "added");
    }, &g_owner1, 0, kRepeatForever, 0, false, "self");
    for (int i = 0; i < 3; ++i) t.update(kFrame);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(added, 2); // starts on the next frame
}

// A target destroyed with unpaused callbacks (the service hub): forgetting it sweeps its entry away at once,
// and nothing may touch the entry afterwards (the sanitizer build catches a write into the freed entry).
TEST(Scheduler, ForgettingAnUnpausedTargetLeavesNothingAndTheAddressStartsAfresh) {
    Scheduler s;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &g_owner1, 0, kRepeatForever, 0, false, "pump");
    s.scheduleUpdate(&g_owner1, 0, [&](float) { ++calls; }, false);
    s.forgetTarget(&g_owner1);
    s.update(kFrame);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(s.isScheduled("pump", &g_owner1));
    s.schedule([&](float) { ++calls; }, &g_owner1, 0, kRepeatForever, 0, false, "pump");
    s.update(kFrame);
    EXPECT_EQ(calls, 1);
}

// Finished entries are kept for reuse: the next target starts unpaused with nothing of the last one's, and a
// callback whose captures call back in as the sweep drops them leaves the lists whole.
TEST(Scheduler, AFinishedEntryServesTheNextTargetClean) {
    Scheduler s;
    int calls = 0;
    s.scheduleUpdate(&g_owner1, -5, [&](float) { calls += 100; }, false);
    s.schedule([&](float) { calls += 1000; }, &g_owner1, 0, kRepeatForever, 0, false, "old");
    s.pauseTarget(&g_owner1);
    s.forgetTarget(&g_owner1);
    s.schedule([&](float) { ++calls; }, &g_owner2, 0, kRepeatForever, 0, false, "new");
    EXPECT_FALSE(s.isTargetPaused(&g_owner2));
    EXPECT_FALSE(s.isScheduled("old", &g_owner2));
    s.update(kFrame);
    EXPECT_EQ(calls, 1);

    struct CallsBack {
        explicit CallsBack(Scheduler& s) : scheduler(s) {}
        Scheduler& scheduler;
        ~CallsBack() { scheduler.unscheduleAllForTarget(&g_owner2); }
    };
    auto hold = std::make_shared<CallsBack>(s);
    s.schedule([hold](float) {}, &g_owner3, 0, kRepeatForever, 0, false, "last hold");
    hold.reset();
    ASSERT_TRUE(s.isScheduled("new", &g_owner2));
    s.forgetTarget(&g_owner3); // drops the callback, whose capture unschedules owner 2
    s.update(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.isScheduled("new", &g_owner2));
    s.scheduleUpdate(&g_owner3, 0, [&](float) { ++calls; }, false);
    s.update(kFrame);
    EXPECT_EQ(calls, 2);
}

// A one-off timer started again after it fired (an ad's return at every new level), while the target keeps
// a repeating timer of its own (so its entry stays): the fired one leaves at once and its room serves the
// next, so the tenth start allocates nothing and only one such timer is ever waiting.
TEST(Scheduler, AOneOffTimerStartedAgainAfterItFiredAllocatesNothing) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    Scheduler s;
    int ticks = 0, fired = 0;
    s.schedule([&](float) { ++ticks; }, &g_owner1, 0, kRepeatForever, 0, false, "clock");
    const auto level = [&] {
        s.schedule([&](float) { ++fired; }, &g_owner1, 0, 0, 0.1f, false, "return");
        for (int i = 0; i < 10; ++i) s.update(kFrame);
    };
    for (int n = 0; n < 2; ++n) level();
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int n = 0; n < 8; ++n) level();
    EXPECT_EQ(bench::mallocCount - before, 0);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(ticks, 100);
    EXPECT_FALSE(s.isScheduled("return", &g_owner1));
}
