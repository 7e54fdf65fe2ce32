/*
 * Runs the game's own shakes, moves, eases and delayed calls on one node that starts at (100, 200)
 * in a running headless scene. Some tests go through runAction and runFrames and check where the
 * node ends up; others start an action by hand and call update with chosen times, so that a single
 * step can be checked. The ease tests need no node: a Probe stands in as the inner action and
 * keeps the times the ease passes on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <typeinfo>
#include <vector>

#include "HeadlessFixture.h"
#include "actions/Actions.h"
#include "base/Log.h"
#include "math/Random.h"
#include "scene/Scene.h"
#include "ui/CustomActions.h"

using namespace eng;

namespace {

/// An inner action that records the times it is given.
class Probe : public ActionInterval {
public:
    static Probe* create(float duration) {
        return createInitialised<Probe>([&](Probe& p) { return p.initWithDuration(duration); });
    }
    // Stores the time after the ease has bent it, so one entry appears for each update of the ease
    // around it.
    void update(float t) override { seen.push_back(t); }
    // Copies only the duration; the new probe starts with an empty record.
    Probe* clone() const override { return create(duration_); }
    Probe* reverse() const override { return create(duration_); }
    std::vector<float> seen;
};

} // namespace

class CustomActions : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        node_ = Node::create();
        node_->setPosition(100, 200);
        scene_->addChild(node_);
        // A fixed seed makes anything a test draws from the shared source repeat from run to run.
        eng::Random::shared().reseed(3);
    }
    // Plain pointers that hold no reference: the node stays alive as a child of the scene.
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

// Shake ---------------------------------------------------------------------------------------------------------

TEST_F(CustomActions, FadingShakeStaysWithinItsShrinkingAmplitudeAndEndsWhereItStarted) {
    // Two cases set one axis to zero, which leaves that axis a bound of just 1e-3: the shake must
    // not leak into it.
    struct Case {
        Vec2 strength;
    } cases[] = {{{10, 10}}, {{0, 20}}, {{30, 0}}};
    for (const Case& c : cases) {
        node_->setPosition(100, 200);
        RefPtr<Shake> shake = Shake::create(1, c.strength);
        node_->runAction(shake.get());
        bool moved = false;
        for (int frame = 1; frame <= 60; ++frame) {
            runFrames(1);
            // The first frame starts the action at t = 0; frame n is at t = (n - 1) / 60.
            const float t = (frame - 1) / 60.0f;
            const Vec2 offset = node_->getPosition() - Vec2{100, 200};
            // The bound shrinks in a straight line: with strength 10, t = 0.5 allows an offset of
            // 5 plus the rounding margin.
            EXPECT_LE(std::fabs(offset.x), c.strength.x * (1 - t) + 1e-3f) << "frame " << frame;
            EXPECT_LE(std::fabs(offset.y), c.strength.y * (1 - t) + 1e-3f) << "frame " << frame;
            // Without this flag a shake that never moves the node would pass every bound above.
            moved |= offset.x != 0 || offset.y != 0;
        }
        // Spare frames past the loop let the action finish and be taken off the node before the
        // checks.
        runFrames(2);
        EXPECT_TRUE(moved);
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(node_->getPositionX(), 100, 1e-4);
        EXPECT_NEAR(node_->getPositionY(), 200, 1e-4);
    }
}

TEST_F(CustomActions, AShakeTakesNoNumbersFromTheGamesSource) {
    // It draws once a frame: from the game's source, a seeded game would deal other boards at each refresh
    // rate from the first shake on.
    eng::Random::shared().reseed(9);
    // The first number after seed 9. Seeding again rewinds the source, so one draw by the shake
    // would make the last comparison see a later number.
    const uint32_t expected = eng::Random::shared().next();
    eng::Random::shared().reseed(9);
    node_->runAction(Shake::create(0.3f, Vec2{10, 10}));
    runFrames(30);
    EXPECT_EQ(eng::Random::shared().next(), expected);
}

TEST_F(CustomActions, ShakeCountDrawsOnlyOnItsSteps) {
    // No fading and a count of 4, so the steps fall at multiples of 0.25. An update draws when it
    // reaches or passes a step not yet drawn: 0.8 draws because 0.75 lies between it and 0.5,
    // while 0.9 passes nothing.
    RefPtr<Shake> shake = Shake::create(1, Vec2{10, 10}, false, 4);
    shake->startWithTarget(node_);
    const struct {
        float t;
        bool draws;
    } steps[] = {{0, true},     {0.1f, false}, {0.25f, true}, {0.3f, false}, {0.49f, false},
                 {0.5f, true},  {0.8f, true},  {0.9f, false}, {1, true}};
    for (const auto& step : steps) {
        const Vec2 before = node_->getPosition();
        shake->update(step.t);
        // A draw is seen as a change of position. The comparison is exact, so an update between
        // steps must leave the position untouched to the last bit.
        EXPECT_EQ(node_->getPosition() != before, step.draws) << "t = " << step.t;
    }
}

// Both actions change the same position at once. The shake has to take back just its own offset
// when stopped; putting back the position it started from would also undo the move.
TEST_F(CustomActions, StoppingAShakeRemovesItsOffsetButKeepsOtherMoves) {
    // Fading is off, so the shake is still at full strength when it is stopped and a leftover
    // offset would stand out.
    node_->runAction(Shake::create(1, Vec2{10, 10}, false));
    node_->runAction(MoveBy::create(2, {60, 0}));
    runFrames(30);
    node_->stopAllActions();
    // 30 frames of the move: 30 / 120 of 60 units; no shake left.
    EXPECT_NEAR(node_->getPositionX(), 115, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 200, 1e-3);
}

TEST_F(CustomActions, ShakeRunTwiceStartsFromFullAmplitudeAndNoOffset) {
    // The reference keeps the shake alive after the node drops it at the end of the first run, so
    // the same object can run again.
    RefPtr<Shake> shake = Shake::create(0.5f, Vec2{10, 10});
    for (int run = 0; run < 2; ++run) {
        node_->runAction(shake.get());
        // Read before any frame has run: starting the action must itself restore the amplitude
        // that the first run faded.
        EXPECT_EQ(shake->getAmplitude(), (Vec2{10, 10}));
        runFrames(40);
        EXPECT_NEAR(node_->getPositionX(), 100, 1e-4);
        EXPECT_NEAR(node_->getPositionY(), 200, 1e-4);
    }
}

TEST_F(CustomActions, ShakeCannotBeReversedAndClonesItsConfiguration) {
    // Has to exist before reverse() is called, or the message would not be captured.
    LogCapture capture;
    RefPtr<Shake> shake = Shake::create(2, Vec2{0, 20}, false, 4);
    RefPtr<Shake> back = shake->reverse();
    ASSERT_NE(back.get(), nullptr);
    EXPECT_TRUE(capture.contains("Shake::reverse() - a shake does not support reverse"));
    EXPECT_EQ(back->getDuration(), 2);
    // Same count (draws at 0 and 0.25 only), no fading (the amplitude stays), vertical only.
    back->startWithTarget(node_);
    back->update(0);
    const Vec2 first = node_->getPosition();
    // 0.2 lies before the second step at 0.25, so the position must not change. The horizontal
    // strength is 0, which is why x can be compared exactly with 100.
    back->update(0.2f);
    EXPECT_EQ(node_->getPosition(), first);
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(back->getAmplitude(), (Vec2{0, 20}));
}

// Moves ---------------------------------------------------------------------------------------------------------

TEST_F(CustomActions, VerticalMoveLeavesAnotherActionsHorizontalMoveInPlace) {
    // Each action moves along one axis only. If either wrote back the whole position it started
    // from, the other's progress would be lost and x would fall short of 150 or y short of 300.
    node_->runAction(MoveByExt::create(1, {0, 100}));
    node_->runAction(MoveBy::create(1, {50, 0}));
    runFrames(70);
    EXPECT_NEAR(node_->getPositionX(), 150, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 300, 1e-3);
}

TEST_F(CustomActions, MoveToXAndMoveToYTogetherReachBothTargets) {
    node_->runAction(MoveToX::create(1, 400));
    // Ends in half the time of the horizontal move, so y must also stay at -50 while x is still on
    // its way.
    node_->runAction(MoveToY::create(0.5f, -50));
    runFrames(70);
    EXPECT_NEAR(node_->getPositionX(), 400, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), -50, 1e-3);
}

TEST_F(CustomActions, MoveReversesAndClones) {
    // The reverse of (30, -40) is (-30, 40), which takes the node from (100, 200) to (70, 240).
    RefPtr<MoveByExt> back = MoveByExt::create(1, {30, -40})->reverse();
    node_->runAction(back.get());
    runFrames(70);
    EXPECT_NEAR(node_->getPositionX(), 70, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 240, 1e-3);

    // A move to y = 200 is its own reverse.
    RefPtr<MoveToY> reverseY = MoveToY::create(1, 200)->reverse();
    EXPECT_NE(dynamic_cast<MoveToY*>(reverseY.get()), nullptr);
    // The node stands at y = 240 here, so the reversed action has a real distance to cover, and x
    // must stay at 70.
    node_->runAction(reverseY.get());
    runFrames(70);
    EXPECT_NEAR(node_->getPositionY(), 200, 1e-3);
    EXPECT_NEAR(node_->getPositionX(), 70, 1e-3);

    // Only the clone runs, so both the duration and the target must have been copied.
    RefPtr<MoveToX> copy = MoveToX::create(0.5f, -10)->clone();
    node_->runAction(copy.get());
    runFrames(40);
    EXPECT_NEAR(node_->getPositionX(), -10, 1e-3);
}

// Eases ---------------------------------------------------------------------------------------------------------

TEST_F(CustomActions, EaseCurvesAtGivenTimes) {
    struct Row {
        const char* name;
        // One signature for all the create functions lets the table hold six unrelated classes.
        std::function<ActionEase*(ActionInterval*)> create;
        // The circle rows follow from the unit circle: In at 0.5 is 1 - sqrt(1 - 0.25) = 0.133975.
        // The SinExp rows are the mean of a sine and an exponential curve: Out at 0.25 is
        // (0.382683 + 0.823223) / 2 = 0.602953. Some of their ends miss 0 or 1 slightly, such as
        // 0.9995 for In.
        float at[5]; // t = 0, 0.25, 0.5, 0.75, 1
    } rows[] = {
        {"EaseCircleIn", [](ActionInterval* a) { return EaseCircleIn::create(a); }, {0, 0.031754f, 0.133975f, 0.338562f, 1}},
        {"EaseCircleOut", [](ActionInterval* a) { return EaseCircleOut::create(a); }, {0, 0.661438f, 0.866025f, 0.968246f, 1}},
        {"EaseCircleInOut", [](ActionInterval* a) { return EaseCircleInOut::create(a); }, {0, 0.066987f, 0.5f, 0.933013f, 1}},
        {"EaseSinExpIn", [](ActionInterval* a) { return EaseSinExpIn::create(a); }, {0, 0.040322f, 0.161572f, 0.396547f, 0.9995f}},
        {"EaseSinExpOut", [](ActionInterval* a) { return EaseSinExpOut::create(a); }, {0, 0.602953f, 0.837928f, 0.959178f, 1}},
        {"EaseSinExpInOut", [](ActionInterval* a) { return EaseSinExpInOut::create(a); }, {0.000244f, 0.081036f, 0.5f, 0.918964f, 0.999756f}},
    };
    const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (const Row& row : rows) {
        Probe* probe = Probe::create(1);
        RefPtr<ActionEase> ease = row.create(probe);
        ASSERT_NE(ease.get(), nullptr) << row.name;
        // The ease is never started on a node; update only bends the time and hands it to the
        // probe, hence five entries for five calls.
        for (float t : ts) ease->update(t);
        ASSERT_EQ(probe->seen.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(probe->seen[i], row.at[i], 1e-5) << row.name << " at t = " << ts[i];
    }
    // The ends that are exact by construction.
    Probe* probe = Probe::create(1);
    RefPtr<ActionEase> out = EaseSinExpOut::create(probe);
    out->update(0);
    out->update(1);
    EXPECT_EQ(probe->seen[0], 0.0f);
    // Compared exactly, unlike the table: the plain formula would stop at the mean of 1 and 1 -
    // 2^-10, about 0.99951.
    EXPECT_EQ(probe->seen[1], 1.0f);
}

TEST_F(CustomActions, EaseReversesMirrorTheCurveAndNullIsRefused) {
    struct Row {
        const char* name;
        std::function<ActionEase*(ActionInterval*)> create;
        // A reference, because type_info cannot be copied; the objects live as long as the
        // program.
        const std::type_info& reversed;
    } rows[] = {
        {"EaseCircleIn", [](ActionInterval* a) { return EaseCircleIn::create(a); }, typeid(EaseCircleOut)},
        {"EaseCircleOut", [](ActionInterval* a) { return EaseCircleOut::create(a); }, typeid(EaseCircleIn)},
        {"EaseCircleInOut", [](ActionInterval* a) { return EaseCircleInOut::create(a); }, typeid(EaseCircleInOut)},
        {"EaseSinExpIn", [](ActionInterval* a) { return EaseSinExpIn::create(a); }, typeid(EaseSinExpOut)},
        {"EaseSinExpOut", [](ActionInterval* a) { return EaseSinExpOut::create(a); }, typeid(EaseSinExpIn)},
        {"EaseSinExpInOut", [](ActionInterval* a) { return EaseSinExpInOut::create(a); }, typeid(EaseSinExpInOut)},
    };
    LogCapture capture;
    for (const Row& row : rows) {
        RefPtr<ActionEase> ease = row.create(MoveBy::create(1, {10, 0}));
        RefPtr<ActionInterval> back = ease->reverse();
        ASSERT_NE(back.get(), nullptr) << row.name;
        // Plain references: typeid of a call's result (the smart pointer's *) warns in clang.
        const ActionInterval& reversed = *back;
        EXPECT_EQ(typeid(reversed), row.reversed) << row.name;
        // The cast is needed to reach getInnerAction.
        RefPtr<ActionEase> copy = static_cast<ActionEase*>(ease->clone());
        const ActionEase& copied = *copy;
        const ActionEase& original = *ease;
        EXPECT_EQ(typeid(copied), typeid(original)) << row.name;
        // The clone needs an inner action of its own, or two eases would drive the state of one
        // action.
        EXPECT_NE(copy->getInnerAction(), ease->getInnerAction()) << row.name;
        EXPECT_EQ(row.create(nullptr), nullptr) << row.name;
    }
    // Run through the engine, a reversed eased move comes back.
    node_->runAction(EaseCircleIn::create(MoveBy::create(0.5f, {0, 80}))->reverse());
    // Half a second is over well within 40 frames; the inner move is turned round, so y goes from
    // 200 to 120.
    runFrames(40);
    EXPECT_NEAR(node_->getPositionY(), 120, 1e-3);
}

// Delayed calls -------------------------------------------------------------------------------------------------

TEST_F(CustomActions, DelayedCallReplacesThePendingOneOnTheSameNode) {
    std::vector<std::string> calls;
    delayToCallFunc(0.2f, node_, [&] { calls.push_back("first"); });
    runFrames(3);
    // Queued through the other function and before the first call's 0.2 seconds are up: both
    // functions share one pending call per node.
    delayToCallFuncN(0.2f, node_, [&](Node* n) { calls.push_back(n == node_ ? "second on node" : "second"); });
    runFrames(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"second on node"}));

    // Another node's pending call is its own.
    Node* other = Node::create();
    scene_->addChild(other);
    delayToCallFunc(0.1f, other, [&] { calls.push_back("other"); });
    delayToCallFunc(0.1f, node_, [&] { calls.push_back("third"); });
    runFrames(10);
    // One call from before plus these two. Both fall due after the same delay, so their order is
    // not checked.
    EXPECT_EQ(calls.size(), 3u);
}
