/*
 * Checks who hears a touch, a custom event or a notification, in what order, and what happens when
 * listeners change in mid-delivery. The touch tests mostly share listeners that append to one log,
 * so comparing one vector proves both the order of the calls and that nobody else was called.
 * Touches are handed straight to the dispatcher, except where TouchInput makes them to show how
 * Touch objects are reused. The notification test needs no scene and works on the shared centre,
 * so it takes its own observers out again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "input/EventDispatcher.h"
#include "input/NotificationCenter.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"

using namespace eng;

// The log is not cleared between taps: a test that taps twice compares the entries of both.
class Events : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    EventDispatcher& dispatcher() { return Director::instance().getEventDispatcher(); }
    /// A one-by-one listener on `node` that logs its calls under `name` and claims when `claim`.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow,
                                       int fixedPriority = 0) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim are copied into the callback, which runs long after this call has
        // returned.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            calls.push_back(name + " began");
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + " ended"); };
        // Zero selects the scene graph's order; with any other priority the node is ignored, so
        // callers may pass nullptr for it.
        if (fixedPriority != 0) {
            dispatcher().addEventListenerWithFixedPriority(l, fixedPriority);
        } else {
            dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        }
        return l;
    }
    // Each phase is a new event on the stack, but carries the address of the same finger, so Began
    // and Ended concern one Touch.
    void touch(EventTouch::Phase phase) {
        EventTouch event;
        event.phase = phase;
        event.touches.push_back(&finger);
        dispatcher().dispatchTouchEvent(&event);
    }
    void tap() {
        touch(EventTouch::Phase::Began);
        touch(EventTouch::Phase::Ended);
    }
    Node* child(int z) {
        Node* n = Node::create();
        scene->addChild(n, z);
        return n;
    }
    Scene* scene = nullptr;
    Touch finger;
    std::vector<std::string> calls;
};

TEST_F(Events, TopmostNodeHearsFirstAndSwallowingStopsTheRest) {
    // The bottom node is registered first, so the expected order can only come from z: 5 is heard
    // before 0.
    listen(child(0), "bottom", true, false);
    listen(child(5), "top", true, true);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"top began", "top ended"}));
}

TEST_F(Events, ClaimWithoutSwallowLetsOthersHearTooButOnlyClaimersHearTheEnd) {
    listen(child(0), "bottom", true, false);
    listen(child(5), "top", false, false);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"top began", "bottom began", "bottom ended"}));
}

TEST_F(Events, NegativeFixedPriorityComesBeforeTheSceneGraphAndPositiveAfter) {
    // Registered in the reverse of the expected order. INT_MIN also rules out ordering by
    // subtraction, since 10 - INT_MIN does not fit an int.
    listen(nullptr, "late", true, false, 10);
    listen(child(9), "node", true, false);
    listen(nullptr, "first", true, false, INT_MIN);
    touch(EventTouch::Phase::Began);
    EXPECT_EQ(calls, (std::vector<std::string>{"first began", "node began", "late began"}));
}

TEST_F(Events, PausedAndDetachedNodesHearNothing) {
    Node* paused = child(0);
    listen(paused, "paused", true, false);
    paused->pause();
    Node* detached = Node::create(); // never added to the running scene
    // No parent holds this node, so the test does until the release at the end.
    detached->retain();
    listen(detached, "detached", true, false);
    tap();
    EXPECT_TRUE(calls.empty());
    // The listener was not registered anew: resuming its node is enough to make it hear again.
    paused->resume();
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"paused began", "paused ended"}));
    detached->release();
}

TEST_F(Events, ListenersRemovedOrAddedDuringADispatchAreSafe) {
    Node* a = child(1);
    Node* b = child(0);
    // b lies below a, so a is called first and can remove b before its turn comes.
    listen(b, "b", true, false);
    auto* la = EventListenerTouchOneByOne::create();
    la->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("a began");
        b->removeFromParent();                      // destroys b and its listener's node mid-dispatch
        listen(scene, "added", true, false);        // joins after this dispatch
        // Nothing is claimed or swallowed, so b's silence can only come from its removal.
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(la, a);
    touch(EventTouch::Phase::Began);
    EXPECT_EQ(calls, (std::vector<std::string>{"a began"}));
}

TEST_F(Events, ALiftedFingersTouchServesTheNextFingerUnlessAListenerKeptIt) {
    TouchInput input;
    std::vector<Touch*> began;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t);
        return true;
    };
    dispatcher().addEventListenerWithFixedPriority(l, -1);
    input.down(0, {10, 10}, 1.0);
    input.move(0, {12, 10}, 1.05);
    input.up(0, {14, 10}, 1.1);
    input.down(1, {20, 20}, 2.0);
    ASSERT_EQ(began.size(), 2u);
    EXPECT_EQ(began[1], began[0]) << "nobody kept the first touch: it is reused";
    // A reused touch starts afresh: nothing of the earlier finger shows through.
    EXPECT_EQ(began[1]->getId(), 1);
    EXPECT_EQ(began[1]->getStartLocation(), (Vec2{20, 20}));
    EXPECT_EQ(began[1]->getPreviousLocation(), (Vec2{20, 20}));
    EXPECT_EQ(began[1]->getTimestamp(), 2.0);

    // The reference must be taken before the finger lifts, as lifting is what frees a touch for
    // reuse.
    RefPtr<Touch> kept = began[1];
    input.up(1, {25, 25}, 2.1);
    input.down(2, {30, 30}, 3.0);
    ASSERT_EQ(began.size(), 3u);
    EXPECT_NE(began[2], kept.get()) << "a touch a listener holds is never handed to another finger";
    EXPECT_EQ(kept->getId(), 1);
    EXPECT_EQ(kept->getLocation(), (Vec2{25, 25}));
    // Finger 2 is still down here, and cancelling brings the count to zero.
    input.cancelAll(3.5);
    EXPECT_EQ(input.downCount(), 0u);
}

TEST_F(Events, CustomEventsReachTheirNameOnly) {
    int reload = 0, other = 0;
    void* seen = nullptr;
    dispatcher().addCustomEventListener("GameReload", [&](EventCustom* e) {
        ++reload;
        seen = e->getUserData();
    });
    dispatcher().addCustomEventListener("Other", [&](EventCustom*) { ++other; });
    // The scene serves only as a recognisable address to find again in the user data.
    dispatcher().dispatchCustomEvent("GameReload", scene);
    EXPECT_EQ(reload, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(seen, scene);
    dispatcher().removeCustomEventListeners("GameReload");
    dispatcher().dispatchCustomEvent("GameReload");
    EXPECT_EQ(reload, 1);
}

TEST(Notifications, ObserversHearTheirNameAndMayLeaveWhileHearing) {
    NotificationCenter& centre = NotificationCenter::instance();
    int a = 0, b = 0;
    // Only the addresses matter, as the keys observers are removed by; the values are never read.
    int ownerA, ownerB;
    centre.addObserver(&ownerA, [&](Ref*) {
        ++a;
        centre.removeAllObservers(&ownerA);
    }, "KNotificationDidEnterForeground");
    centre.addObserver(&ownerB, [&](Ref*) { ++b; }, "KNotificationDidEnterForeground");
    centre.postNotification("KNotificationDidEnterForeground");
    centre.postNotification("KNotificationDidEnterForeground");
    centre.postNotification("KNotificationDidEnterBackground");
    // The first observer leaves during the first post, so it counts 1; the second hears both
    // foreground posts and counts 2. The background post reaches neither.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(centre.removeAllObservers(&ownerB), 1);
}
