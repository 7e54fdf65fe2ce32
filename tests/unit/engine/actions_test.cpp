/*
 * Drives the engine's actions with chosen time steps and checks what they leave on a node:
 * position, scale, visibility, callback counts and whether they still run. The curve test calls
 * the easing functions directly, while the others use a fixture that runs an empty scene on a
 * headless director and hangs nodes on it. Each step hands its dt to the director's main loop, so
 * no real time is involved. Many tests begin with a step of zero, which starts the actions without
 * using up any of their time. Actions that are run again are held in a RefPtr, so that they
 * outlive a finished run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "actions/Actions.h"
#include "base/Log.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace eng;

// Curves --------------------------------------------------------------------------------------------------------

struct CurveRow {
    const char* name;
    // A std::function takes both the plain curves and the lambdas that fix a rate or period, so
    // one table serves them all.
    std::function<float(float)> curve;
    float at[5]; // t = 0, 0.25, 0.5, 0.75, 1
};

// With rate 2 at t = 0.25, polyIn squares to 0.0625, polyOut takes the root 0.5, and polyInOut
// gives half of (2 x 0.25) squared, 0.125. The elastic and back curves leave the range 0 to 1 on
// purpose, so callers cannot count on staying within it.
TEST(EaseCurves, MatchTheStandardValues) {
    // The two exponentials differ in form. The first gives (2^2.5 - 1) / 1023 = 0.004552 at t =
    // 0.25 and so starts at zero by itself. The second gives 1 - 2^-2.5 = 0.823223, a formula that
    // would reach only 0.99902 at t = 1, yet an exact end of 1 is expected.
    const CurveRow rows[] = {
        {"polyIn rate 2", [](float t) { return ease::polyIn(t, 2); }, {0, 0.0625f, 0.25f, 0.5625f, 1}},
        {"polyOut rate 2", [](float t) { return ease::polyOut(t, 2); }, {0, 0.5f, 0.707107f, 0.866025f, 1}},
        {"polyInOut rate 2", [](float t) { return ease::polyInOut(t, 2); }, {0, 0.125f, 0.5f, 0.875f, 1}},
        {"exponentialIn", ease::exponentialIn, {0, 0.004552f, 0.030303f, 0.175972f, 1}},
        {"exponentialOut", ease::exponentialOut, {0, 0.823223f, 0.968750f, 0.994476f, 1}},
        {"exponentialInOut", ease::exponentialInOut, {0, 0.015625f, 0.5f, 0.984375f, 1}},
        {"sineIn", ease::sineIn, {0, 0.076120f, 0.292893f, 0.617317f, 1}},
        {"sineOut", ease::sineOut, {0, 0.382683f, 0.707107f, 0.923880f, 1}},
        {"sineInOut", ease::sineInOut, {0, 0.146447f, 0.5f, 0.853553f, 1}},
        {"elasticIn 0.3", [](float t) { return ease::elasticIn(t, 0.3f); }, {0, -0.005524f, -0.015625f, 0.088388f, 1}},
        {"elasticOut 0.3", [](float t) { return ease::elasticOut(t, 0.3f); }, {0, 0.911612f, 1.015625f, 1.005524f, 1}},
        {"elasticInOut 0.45", [](float t) { return ease::elasticInOut(t, 0.45f); }, {0, 0.011969f, 0.5f, 0.988031f, 1}},
        {"backIn", ease::backIn, {0, -0.064137f, -0.087698f, 0.182590f, 1}},
        {"backOut", ease::backOut, {0, 0.817410f, 1.087697f, 1.064137f, 1}},
        {"backInOut", ease::backInOut, {0, -0.099682f, 0.5f, 1.099682f, 1}},
        {"bounceIn", ease::bounceIn, {0, 0.027344f, 0.234375f, 0.527344f, 1}},
        {"bounceOut", ease::bounceOut, {0, 0.472656f, 0.765625f, 0.972656f, 1}},
        {"bounceInOut", ease::bounceInOut, {0, 0.117188f, 0.5f, 0.882812f, 1}},
    };
    const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    // The table holds six decimals, so the tolerance of 1e-5 covers its rounding but not a wrong
    // end value.
    for (const CurveRow& row : rows)
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(row.curve(ts[i]), row.at[i], 1e-5) << row.name << " at t = " << ts[i];
}

// Running actions ---------------------------------------------------------------------------------------------

class Actions : public test::HeadlessFixture {
protected:
    void SetUp() override {
        // The base comes first because it gives the director the view and renderer that running a
        // scene relies on.
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
    }
    // The returned pointer is borrowed: the scene holds the node, so a test that removes the node
    // must hold a reference of its own to look at it afterwards.
    Node* addNode() {
        Node* node = Node::create();
        scene_->addChild(node);
        return node;
    }
    /// One frame of `dt` seconds (a new action's first frame moves it by dt, as every later one does).
    void step(float dt) { Director::instance().mainLoop(dt); }
    void steps(int frames, float dt) {
        for (int i = 0; i < frames; ++i) step(dt);
    }
    size_t running(const Node* node) const { return node->getNumberOfRunningActions(); }

    Scene* scene_ = nullptr;
};

TEST_F(Actions, IntervalMovesInItsFirstFrameAndEndsOnTime) {
    // A second's move in quarter-second frames is over in the fourth, not a frame late.
    Node* node = addNode();
    // The move covers 100 units, 25 for each quarter second, which gives 35, 60, 85 and 110.
    // Quarters are exact in binary, so the values can be compared without a tolerance.
    node->setPosition(10, 20);
    node->runAction(MoveTo::create(1, {110, 20}));
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        step(0.25f);
        xs.push_back(node->getPositionX());
    }
    EXPECT_EQ(xs, (std::vector<float>{35, 60, 85, 110}));
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, AnIntervalEndsInTheFrameItsTimeIsUpAtEveryRate) {
    // Summed float frame steps fall a hair short (sixty 1/60-s steps make 0.9999999): that is no frame more.
    for (const float hz : {60.0f, 90.0f, 120.0f, 144.0f}) {
        for (const float seconds : {0.5f, 1.0f, 5.0f}) {
            Node* node = addNode();
            node->runAction(MoveBy::create(seconds, {100, 0}));
            // Half a second at 144 Hz is 72 frames: the action must still run after 71 and be gone
            // after 72. Checking both sides catches an early end as well as a late one.
            const int frames = static_cast<int>(std::lround(seconds * hz));
            steps(frames - 1, 1 / hz);
            EXPECT_EQ(running(node), 1u) << seconds << " s at " << hz << " Hz";
            step(1 / hz);
            EXPECT_EQ(running(node), 0u) << seconds << " s at " << hz << " Hz: over after " << frames << " frames";
            // Compared exactly, since the last update has to land on the full delta and not on the
            // slightly short sum of the frame steps.
            EXPECT_EQ(node->getPositionX(), 100) << seconds << " s at " << hz << " Hz";
        }
    }
}

TEST_F(Actions, ZeroDurationIntervalFinishesInItsFirstFrame) {
    Node* node = addNode();
    // With no duration there is nothing to divide the elapsed time by, so the action has to go
    // straight to its end value.
    node->runAction(MoveTo::create(0, {5, 6}));
    step(1.0f / 60);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
    EXPECT_EQ(running(node), 0u);
}

// One row of the table below. The action comes from a function, so it is created just before it
// runs and need not live through the frames of the rows before it.
struct EndStateRow {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<void(Node*)> check; // at half time
    std::function<void(Node*)> checkEnd;
};

TEST_F(Actions, IntervalActionsInterpolateFromTheNodesValuesAtStart) {
    // Some rows hold a rule. RotateTo from 350 to 10 turns by +20, so it passes 360 and ends at
    // 370, not wrapped back to 10. TintBy stops at the channel limits: 250 + 10 gives 255 and 10 -
    // 10 gives 0 at half time. JumpTo with two jumps has just landed at half time, so its height
    // adds nothing to 10 + 40 / 2 = 30.
    const EndStateRow rows[] = {
        {"ScaleTo uniform", [](Node* n) { n->setScale(2); }, [] { return ScaleTo::create(1, 4); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 3); EXPECT_FLOAT_EQ(n->getScaleY(), 3); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 4); EXPECT_FLOAT_EQ(n->getScaleY(), 4); }},
        {"ScaleTo per axis", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(1, 3, 0); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 2); EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 3); EXPECT_FLOAT_EQ(n->getScaleY(), 0); }},
        {"ScaleBy", [](Node* n) { n->setScale(2, 3); }, [] { return ScaleBy::create(1, 2); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 3); EXPECT_FLOAT_EQ(n->getScaleY(), 4.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 4); EXPECT_FLOAT_EQ(n->getScaleY(), 6); }},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 360); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 370); }},
        {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(1, -90); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -15); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -60); }},
        {"FadeTo", [](Node* n) { n->setOpacity(100); }, [] { return FadeTo::create(1, 200); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 150); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 200); }},
        {"FadeIn from the current opacity", [](Node* n) { n->setOpacity(55); }, [] { return FadeIn::create(1); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 155); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(1); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [](Node* n) { n->setColor({0, 100, 255}); }, [] { return TintTo::create(1, 200, 100, 55); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 100, 155)); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(200, 100, 55)); }},
        {"TintBy keeps channels in range", [](Node* n) { n->setColor({250, 10, 100}); },
         [] { return TintBy::create(1, 20, -20, 50); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 125)); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 150)); }},
        {"JumpBy peaks halfway and lands on the delta", [](Node* n) { n->setPosition(0, 0); },
         [] { return JumpBy::create(1, {100, 0}, 30, 1); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 50); EXPECT_FLOAT_EQ(n->getPositionY(), 30); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        {"JumpTo", [](Node* n) { n->setPosition(10, 10); }, [] { return JumpTo::create(1, {30, 50}, 10, 2); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 20); EXPECT_FLOAT_EQ(n->getPositionY(), 30); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, 50)); }},
    };
    for (const EndStateRow& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = addNode();
        row.prepare(node);
        node->runAction(row.make());
        step(0.5f); // t = 0.5
        row.check(node);
        step(0.5f);
        row.checkEnd(node);
        EXPECT_EQ(running(node), 0u);
    }
}

TEST_F(Actions, EaseWrapperRemapsTimeOfItsInnerAction) {
    Node* node = addNode();
    node->runAction(EaseExponentialOut::create(MoveBy::create(1, {100, 0})));
    step(0.5f);
    // At half time the curve gives 0.96875, so the node is already at 96.875. The exact 100 below
    // depends on the curve returning 1 at its end.
    EXPECT_NEAR(node->getPositionX(), 100 * ease::exponentialOut(0.5f), 1e-3);
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

// The game adds curves of its own by overriding update.
class EaseHalfStep : public ActionEase {
public:
    static EaseHalfStep* create(ActionInterval* inner) {
        return createInitialised<EaseHalfStep>([&](EaseHalfStep& e) { return e.initWithAction(inner); });
    }
    // The inner action only ever sees 0 or 1, so it rests at its start until half time and then
    // jumps to its end.
    void update(float t) override { inner_->update(t < 0.5f ? 0 : 1); }
};

TEST_F(Actions, GameCanDeriveItsOwnEase) {
    Node* node = addNode();
    node->runAction(EaseHalfStep::create(MoveTo::create(1, {40, 0})));
    // The two steps land at t = 0.4 and t = 0.8, one on each side of the switch at a half.
    step(0.4f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    step(0.4f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 40);
}

TEST_F(Actions, FactoriesRefuseNullActionsWithALogLine) {
    // The capture has to exist before the factories are called in order to hold their lines. One
    // null among good actions refuses the whole sequence, and an empty spawn is refused like a
    // null.
    LogCapture capture;
    EXPECT_EQ(Sequence::create({MoveBy::create(1, {1, 0}), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseSineOut::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_TRUE(capture.contains("Sequence::initWithActions() - null action in the list"));
    EXPECT_TRUE(capture.contains("Spawn::initWithActions() - a spawn needs at least one action"));
    EXPECT_TRUE(capture.contains("ActionEase::initWithAction() - inner action must not be null"));
}

// Sequences, spawns and repeats -------------------------------------------------------------------------------

TEST_F(Actions, SequenceRunsBoundaryInstantsOnceAndLastsTheSumOfItsParts) {
    Node* node = addNode();
    int calls = 0;
    // The callbacks add 1, 10 and 100, so the sum shows which of them ran and how often: 111 means
    // each ran once, while 121 would mean the middle one ran twice.
    auto* seq = Sequence::create(CallFunc::create([&] { ++calls; }), MoveBy::create(0.5f, {10, 0}),
                                 CallFunc::create([&] { calls += 10; }), MoveBy::create(0.5f, {0, 10}),
                                 CallFunc::create([&] { calls += 100; }));
    EXPECT_FLOAT_EQ(seq->getDuration(), 1);
    node->runAction(seq);
    step(0.25f); // the leading instant runs in the starting frame
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 0));
    step(0.25f); // exactly on the boundary
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    step(0.25f);
    // Still 11: a step that starts just past the boundary must not fire the middle callback again.
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(node->getPosition(), Vec2(10, 5));
    step(0.25f);
    EXPECT_EQ(calls, 111);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(running(node), 0u);
}

// A kept sequence run again after its first move was aimed elsewhere over another time: it goes there,
// the next child starts when the new time is up, and the whole lasts the new sum.
TEST_F(Actions, AKeptSequenceRetimedRunsItsNewLength) {
    Node* node = addNode();
    int arrivals = 0;
    // Both are held by the test, because the move is changed between the runs and the sequence is
    // run a second time.
    RefPtr<MoveTo> move = MoveTo::create(0.5f, {10, 0});
    RefPtr<Sequence> seq = Sequence::create(move.get(), CallFunc::create([&] { ++arrivals; }));
    node->runAction(seq.get());
    steps(2, 0.25f);
    EXPECT_EQ(arrivals, 1);
    move->initWithDuration(1, {0, 20});
    // The sequence has to take up the child's new duration before it runs again, so its length
    // goes from 0.5 s to 1 s. Without this the callback would still be due at the old half second,
    // which the unchanged count of arrivals below rules out.
    seq->retime();
    EXPECT_FLOAT_EQ(seq->getDuration(), 1);
    node->runAction(seq.get());
    steps(2, 0.25f);
    // The second run starts where the first ended, at (10, 0), so halfway to (0, 20) is (5, 10).
    EXPECT_EQ(node->getPosition(), Vec2(5, 10));
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(running(node), 1u);
    steps(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 20));
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, SequenceCrossingSeveralChildrenInOneFrameFinishesEach) {
    Node* node = addNode();
    std::string order;
    node->runAction(Sequence::create(MoveBy::create(0.1f, {1, 0}), CallFunc::create([&] { order += "a"; }),
                                     MoveBy::create(0.1f, {2, 0}), CallFunc::create([&] { order += "b"; }),
                                     MoveBy::create(1, {10, 0})));
    step(0.f);
    // The two short moves use 0.2 s of the 0.7 s, which leaves 0.5 s for the last. Both crossed
    // moves must reach their full 1 and 2 units, and the last adds 5, which makes 8.
    step(0.7f); // 0.5 s into the last move
    EXPECT_EQ(order, "ab");
    EXPECT_FLOAT_EQ(node->getPositionX(), 3 + 5);
}

TEST_F(Actions, SequenceOfInstantsFinishesInOneStep) {
    Node* node = addNode();
    int calls = 0;
    // The whole sequence, with its nested one, lasts no time at all, so there is no elapsed
    // fraction to tell the children apart and each must still run in order. The second step checks
    // that nothing runs twice.
    node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), Place::create({7, 8}), DelayTime::create(0),
                                     Sequence::create(CallFunc::create([&] { ++calls; }), Hide::create())));
    step(1.0f / 60);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(running(node), 0u);
    step(1.0f / 60);
    EXPECT_EQ(calls, 2);
}

TEST_F(Actions, NestedSequencesKeepTheirTiming) {
    Node* node = addNode();
    auto* inner = Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10}));
    // The whole lasts 1.5 s. The steps reach 0.75 s, halfway through the second move, then 1.25 s,
    // inside the delay, and then 1.5 s, where Place ends it.
    node->runAction(Sequence::create(inner, Sequence::create(DelayTime::create(0.5f), Place::create({0, 0}))));
    step(0.f);
    step(0.75f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 5));
    step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    step(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, SpawnLastsAsLongAsItsLongestChildAndEndsShorterOnesOnTime) {
    Node* node = addNode();
    int calls = 0;
    // The length is the largest of 1, 0.5 and 0 seconds. Two blinks in 0.5 s take 0.25 s each and
    // hide the node for their first 0.125 s, so the check at 0.1 s falls in a hidden part.
    auto* spawn = Spawn::create(MoveBy::create(1, {100, 0}), Blink::create(0.5f, 2),
                                CallFunc::create([&] { ++calls; }));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    node->runAction(spawn);
    step(0.f);
    EXPECT_EQ(calls, 1);
    step(0.1f); // inside the first blink's hidden half
    EXPECT_FALSE(node->isVisible());
    step(0.5f); // the blink is over: visibility is back while the move goes on
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    step(0.4f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, RepeatRunsItsActionNTimesCarryingOvershootIntoTheNextRun) {
    Node* node = addNode();
    int calls = 0;
    auto* repeat = Repeat::create(Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; })), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 0.3f);
    node->runAction(repeat);
    step(0.f);
    // One run is 0.1 s and 10 units long. At 0.14 s that gives 10 + 4 = 14, and at 0.28 s it gives
    // 20 + 8 = 28. The last step reaches 0.42 s, past the total of 0.3 s, and must stop at 30.
    step(0.14f); // 0.04 s into the second run
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionX(), 14, 1e-3);
    step(0.14f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node->getPositionX(), 28, 1e-3);
    step(0.14f);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, RepeatOfInstantRunsItNTimesAtOnce) {
    Node* node = addNode();
    int calls = 0;
    // A run of no length uses up no time, so all four have to happen within the single step.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    step(1.0f / 60);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, RepeatForeverKeepsGoingUntilStopped) {
    Node* node = addNode();
    int calls = 0;
    Action* forever = node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
    step(0.f);
    steps(10, 0.1f);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(running(node), 1u);
    // The pointer is not used after this, as stopping the action may drop its last reference.
    node->stopAction(forever);
    steps(5, 0.1f);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, RepeatForeverCarriesOvershootIntoTheNextCycle) {
    Node* node = addNode();
    node->runAction(RepeatForever::create(MoveBy::create(1, {10, 0})));
    step(0.f);
    // The step holds one whole cycle of 10 units and a quarter of the next, 2.5 units. Dropping
    // the remainder at the end of a cycle would leave the node at 10 and make long loops drift
    // behind.
    step(1.25f);
    EXPECT_NEAR(node->getPositionX(), 12.5f, 1e-3);
    step(1.0f);
    EXPECT_NEAR(node->getPositionX(), 22.5f, 1e-3);
}

TEST_F(Actions, RepeatForeverRunsInsideASequenceAfterItsLeadIn) {
    Node* node = addNode();
    bool after = false;
    Action* group = node->runAction(Sequence::create(
        {MoveBy::create(1, {10, 0}), RepeatForever::create(RotateBy::create(1, 90)),
         CallFunc::create([&] { after = true; })}));
    step(0.f);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    EXPECT_EQ(node->getRotation(), 0);
    step(0.75f); // the move ends; the endless child starts with the quarter second left over
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(node->getRotation(), 22.5f, 1e-3);
    // Ten half-second steps are 5 s, which at 90 degrees a second adds 450 to the 22.5 already
    // turned.
    steps(10, 0.5f);
    EXPECT_NEAR(node->getRotation(), 22.5f + 450, 1e-2);
    EXPECT_FALSE(after) << "what follows an endless child never starts";
    EXPECT_FALSE(group->isDone());
    node->stopAction(group);
    const float stopped = node->getRotation();
    steps(3, 0.5f);
    EXPECT_EQ(node->getRotation(), stopped);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, RepeatForeverRunsInsideASpawnBesideFiniteActions) {
    Node* node = addNode();
    int ticks = 0;
    // The endless child sets the length of the spawn, but the move must still end at its own 1 s.
    // After 0.5 s there are 5 ticks and 20 of the 40 units; after 2 s there are 20 ticks and the
    // node has stayed at 40.
    node->runAction(Spawn::create(
        {RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; }))),
         MoveTo::create(1, {40, 0})}));
    step(0.f);
    steps(5, 0.1f);
    EXPECT_EQ(ticks, 5);
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
    steps(15, 0.1f);
    EXPECT_EQ(ticks, 20);
    EXPECT_NEAR(node->getPositionX(), 40, 1e-3) << "the finite child ends on its own";
    EXPECT_EQ(running(node), 1u) << "the spawn lasts as long as its endless child";
}

TEST_F(Actions, EndlessGroupsNestAndRestart) {
    Node* node = addNode();
    int ticks = 0;
    // An endless spawn inside a sequence inside a repetition: every level passes time on, and a second run
    // starts afresh.
    RefPtr<Action> group = Repeat::create(
        Sequence::create({DelayTime::create(0.5f),
                          Spawn::create({RepeatForever::create(Sequence::create(
                                             DelayTime::create(0.25f), CallFunc::create([&] { ++ticks; }))),
                                         DelayTime::create(0.1f)})}),
        3);
    // Endlessness passes up from the innermost child through the spawn and the sequence to the
    // repeat, which therefore never gets past the first of its 3 runs.
    EXPECT_TRUE(static_cast<FiniteTimeAction*>(group.get())->isEndless());
    for (int run = 0; run < 2; ++run) {
        ticks = 0;
        node->runAction(group.get());
        step(0.f);
        // The steps add up to 1.5 s. Less the delay, one second is left, which holds four ticks of
        // 0.25 s.
        steps(6, 0.25f); // 0.5 s of delay, then one second of ticks
        EXPECT_EQ(ticks, 4) << "run " << run;
        // The group never ends by itself, so it has to be stopped before the next turn can start
        // it afresh.
        node->stopAction(group.get());
    }
}

// Reuse and relative moves ------------------------------------------------------------------------------------

TEST_F(Actions, FinishedSequenceRunsAgainOnAnotherNode) {
    Node* first = addNode();
    Node* second = addNode();
    std::vector<Node*> called;
    // Like a pooled tap animation: kept alive by the pool, run on one tile after another.
    RefPtr<Action> tap = Sequence::create(EaseExponentialOut::create(ScaleTo::create(0.15f, 2, 3)),
                                          CallFuncN::create([&](Node* n) { called.push_back(n); }));
    for (Node* node : {first, second, first}) {
        // ScaleTo starts from the scale it finds. Without the reset the third run would begin at
        // its target on the first node and prove nothing.
        node->setScale(1);
        node->runAction(tap);
        step(0.f);
        steps(3, 0.05f);
        EXPECT_FLOAT_EQ(node->getScaleX(), 2);
        EXPECT_FLOAT_EQ(node->getScaleY(), 3);
        EXPECT_EQ(running(node), 0u);
    }
    EXPECT_EQ(called, (std::vector<Node*>{first, second, first}));
}

TEST_F(Actions, PooledSequenceRestartedFromItsOwnCallbackRunsCleanly) {
    Node* first = addNode();
    Node* second = addNode();
    const int tag = 9678;
    int ends = 0;
    // Declared ahead of its value because the callback inside the sequence refers to it. The
    // lambda captures by reference and reads it only when called, by which time it is set.
    RefPtr<Action> tap;
    // The callback stops its own run and hands the same action to the next tile, as a pool does.
    tap = Sequence::create(ScaleTo::create(0.1f, 2), CallFuncN::create([&](Node* n) {
                               ++ends;
                               // An action has a single target, so the run on this node is stopped
                               // before the other node takes the action over. On the second node
                               // the callback only stops, which is why the move behind it happens
                               // on neither.
                               n->stopActionByTag(tag);
                               if (n == first) second->runAction(tap);
                           }),
                           MoveBy::create(0.1f, {100, 0}));
    tap->setTag(tag);
    first->runAction(tap);
    step(0.f);
    step(0.1f);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(first->getPositionX(), 0); // the rest of the first run never happened
    EXPECT_EQ(tap->getTarget(), second);
    steps(3, 0.1f);
    EXPECT_EQ(ends, 2);
    EXPECT_FLOAT_EQ(second->getScale(), 2);
    EXPECT_FLOAT_EQ(second->getPositionX(), 0);
    EXPECT_EQ(running(first) + running(second), 0u);
}

TEST_F(Actions, OverlappingMoveBysAddUp) {
    Node* board = addNode();
    board->setPosition(0, 1000);
    const float tile = 96;
    // Taps in quick succession: each starts a scroll of one tile while the previous ones still run.
    for (int tap = 0; tap < 4; ++tap) {
        // A tap comes every 4 frames, about 0.067 s, while a move lasts 0.2 s, so up to three run
        // at once. Each must add only its own change to the current position. Writing start plus
        // delta would undo the others, and the total of 4 x 96 = 384 would be missed.
        board->runAction(EaseSineOut::create(MoveBy::create(0.2f, {0, -tile})));
        steps(4, 1.0f / 60);
    }
    board->setPositionX(5); // someone else moves the node meanwhile; that change is kept
    // Thirty frames are half a second, enough for the last move to finish.
    steps(30, 1.0f / 60);
    EXPECT_EQ(running(board), 0u);
    EXPECT_NEAR(board->getPositionY(), 1000 - 4 * tile, 1e-3);
    EXPECT_NEAR(board->getPositionX(), 5, 1e-4);
}

// Callbacks that tear things down -----------------------------------------------------------------------------

TEST_F(Actions, CallFuncRemovingItsNodeMidSequenceIsSafe) {
    int after = 0;
    {
        Node* node = addNode(); // owned by the scene only
        // The callback removes the node while the sequence is still in its update, so node and
        // action have to last until that call returns, and the children after it must not run.
        node->runAction(Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFuncN::create([](Node* n) {
                                             n->removeFromParent();
                                         }),
                                         CallFunc::create([&] { ++after; }), MoveBy::create(0.1f, {10, 0})));
    }
    step(0.f);
    steps(5, 0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(Actions, RemoveSelfEndsTheNodeAndItsOtherActions) {
    Node* node = addNode();
    // Leaving the scene drops the scene's hold on the node, so this reference keeps it alive for
    // the checks at the end.
    RefPtr<Node> watch(node);
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    node->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
    step(0.f);
    steps(3, 0.1f);
    EXPECT_EQ(node->getParent(), nullptr);
    // The endless rotation would never finish by itself, so a count of zero shows that removal
    // stopped it too.
    EXPECT_EQ(running(node), 0u);
}

TEST_F(Actions, CallFuncStoppingItsSequenceEndsIt) {
    Node* node = addNode();
    int later = 0;
    // The stop comes from the first child, in the very frame the sequence starts, so neither the
    // next callback nor the move may begin.
    node->runAction(Sequence::create(CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                     CallFunc::create([&] { ++later; }), MoveBy::create(1, {10, 0})));
    steps(10, 0.1f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getPositionX(), 0);
}

// Visibility, tags, frames ------------------------------------------------------------------------------------

TEST_F(Actions, BlinkTogglesAndRestoresTheOriginalVisibility) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        Node* node = addNode();
        node->setVisible(visible);
        node->runAction(Blink::create(1, 4));
        std::vector<bool> seen;
        step(0.f);
        // This shift puts the samples in the middle of each 0.125 s half, at 0.0625 s, 0.1875 s
        // and so on, away from the switching points where rounding could decide the answer.
        step(0.0625f);
        for (int i = 0; i < 8; ++i) {
            seen.push_back(node->isVisible());
            step(0.125f);
        }
        // Four blinks of 0.25 s: hidden for the first half of each, shown for the second.
        EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true, false, true}));
        EXPECT_EQ(running(node), 0u);
        // The last half blink shows the node, so a node that was hidden at the start ends hidden
        // only if its old state is put back.
        EXPECT_EQ(node->isVisible(), visible);
    }
}

TEST_F(Actions, StoppingBlinkMidwayRestoresVisibility) {
    Node* node = addNode();
    node->runAction(Blink::create(1, 2))->setTag(3);
    step(0.f);
    // Each of the two blinks lasts 0.5 s and hides the node for its first 0.25 s, so the stop at
    // 0.1 s comes while it is hidden. Stopping has to restore what the blink changed, not only end
    // it.
    step(0.1f);
    ASSERT_FALSE(node->isVisible());
    node->stopActionByTag(3);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(Actions, TagsFindAndStopActions) {
    Node* node = addNode();
    Action* slide = node->runAction(MoveBy::create(1, {10, 0}));
    slide->setTag(1);
    Action* fade = node->runAction(FadeOut::create(1));
    fade->setTag(2);
    EXPECT_EQ(node->getActionByTag(1), slide);
    EXPECT_EQ(node->getActionByTag(2), fade);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    step(0.f);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    // One second in all: the fade must run to its end untouched, while the stopped slide has left
    // the node where it was.
    steps(2, 0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(Actions, ShowHideToggleAndPlaceApplyAtOnce) {
    Node* node = addNode();
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), ToggleVisibility::create(),
                                     DelayTime::create(0.1f), Hide::create(), Show::create(), Place::create({3, 4})));
    step(0.f);
    EXPECT_FALSE(node->isVisible());
    step(0.1f);
    EXPECT_TRUE(node->isVisible());
    // Hide, Show and Place all fall due in this frame and run in order, so the later Show decides
    // and the node is seen at its new place.
    step(0.1f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

TEST_F(Actions, AnimateShowsEachFrameForItsDelayAndCanRestoreTheOriginal) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    RefPtr<Texture> texture = Texture::createWithSurface(surface, 1);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture);
    // Holds the references. The plain pointers in the list below are borrowed from it and stay
    // valid only while it lives.
    std::vector<RefPtr<SpriteFrame>> held;
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(SpriteFrame::create(texture.get(), Rect(10.f * i, 0, 10, 10)));
        frames.push_back(held.back().get());
    }
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restoring" : "keeping the last frame");
        // The sprite starts on the strip at x = 30, which none of the three frames uses, so a
        // restored original cannot be taken for a frame of the animation.
        Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(30, 0, 10, 10));
        scene_->addChild(sprite);
        // Three frames of 0.1 s, played twice, make the 0.6 s checked below. The samples from 0 to
        // 0.5 s see each frame once per loop, and the step to 0.6 s ends it.
        Animation* animation = Animation::create(frames, 0.1f, 2);
        animation->setRestoreOriginalFrame(restore);
        auto* animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
        sprite->runAction(animate);
        std::vector<float> xs;
        step(0.f);
        xs.push_back(sprite->getTextureRect().origin.x);
        for (int i = 0; i < 5; ++i) {
            step(0.1f);
            xs.push_back(sprite->getTextureRect().origin.x);
        }
        EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0, 10, 20}));
        step(0.1f);
        EXPECT_EQ(sprite->getTextureRect().origin.x, restore ? 30 : 20);
        EXPECT_EQ(running(sprite), 0u);
    }
}

TEST_F(Actions, ReverseUndoesRelativeActions) {
    Node* node = addNode();
    node->setPosition(50, 50);
    RefPtr<Sequence> there = Sequence::create(MoveBy::create(0.1f, {10, 0}), JumpBy::create(0.1f, {0, 5}, 3, 1),
                                              RotateBy::create(0.1f, 45));
    RefPtr<Sequence> back = there->reverse();
    ASSERT_TRUE(back);
    // The reverse has to undo the children in opposite order with opposite deltas. There and back
    // take 0.3 s each, so eight steps of 0.1 s reach past the end.
    node->runAction(Sequence::create(there.get(), back.get()));
    step(0.f);
    steps(8, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 50, 1e-4);
    EXPECT_NEAR(node->getRotation(), 0, 1e-4);

    LogCapture capture;
    EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
    // One child without a reverse makes the whole sequence irreversible: the result is null and
    // not a sequence that undoes only the MoveBy.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, {1, 1}), TintTo::create(1, 0, 0, 0))->reverse(), nullptr);
    EXPECT_TRUE(capture.contains("MoveTo::reverse() - a move to a point has no reverse"));
}

TEST_F(Actions, CloneIsAnIndependentUnstartedCopy) {
    Node* a = addNode();
    Node* b = addNode();
    RefPtr<Repeat> original = Repeat::create(Sequence::create(ScaleBy::create(0.1f, 2), DelayTime::create(0.1f)), 2);
    RefPtr<Repeat> copy = original->clone();
    ASSERT_TRUE(copy);
    a->runAction(original);
    step(0.f);
    step(0.15f);
    // The copy starts while the original is in the middle of its run. If they shared children,
    // this start would disturb the scaling of the first node.
    b->runAction(copy);
    steps(5, 0.1f);
    // Each run doubles the scale the node has at that moment, so two runs take it from 1 to 2 and
    // then to 4 on both nodes.
    EXPECT_FLOAT_EQ(a->getScale(), 4);
    EXPECT_FLOAT_EQ(b->getScale(), 4);
}
