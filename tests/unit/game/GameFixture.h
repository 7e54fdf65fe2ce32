#pragma once
// A headless director laid out like the phone (768 units wide), the built pictures on the search paths and
// a private key-value store, for tests of screens and modes.
#include <cstdlib>
#include <vector>

#include "Helper/Share/Sharer.h"
#include "HeadlessFixture.h"
#include "TempDir.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "files/Files.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "math/Random.h"
#include "platform/TouchInput.h"
#include "storage/KeyValueStore.h"

namespace eng::test {

class GameFixture : public HeadlessFixture {
protected:
    void SetUp() override {
        startHeadless(frameWidth_, frameHeight_, 768);
        Director::instance().setContentScaleFactor(2);
        Files& files = Files::instance();
        files.setResourceRoot(MAROVEL_RESOURCES_DIR);
        files.setSearchPaths({"res", "res/textures", "res/fonts", "res/localizations", "res/sound", "share"});
        files.setWritablePath(dir_.path());
        KeyValueStore::instance().setFilePath(dir_.file("UserDefault.xml"));
        KeyValueStore::instance().reloadForTesting();
        Sharer::purge(); // the hub reads its settings from this test's store
        AudioEngine::instance().open(); // the dummy driver under test: sounds start and are recorded
        eng::Random::shared().reseed(7);
    }
    void TearDown() override {
        HeadlessFixture::TearDown(); // screens destroyed here may still reach the hub
        Sharer::purge();
    }
    /// Runs `frames` frames of `dt` seconds (logic only: these tests look at the nodes, not at pixels).
    void step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) {
            Director::instance().stepLogic(dt);
            AutoreleasePool::instance().drain();
        }
    }
    // Fingers at design-space points, through the platform's touch road to the dispatcher's listeners.
    void down(int finger, Vec2 at) { fingers_.down(finger, at, Clock::monotonic()); }
    void move(int finger, Vec2 at) { fingers_.move(finger, at, Clock::monotonic()); }
    void up(int finger, Vec2 at) { fingers_.up(finger, at, Clock::monotonic()); }
    void tap(Vec2 at, int finger = 0) {
        down(finger, at);
        up(finger, at);
    }
    /// One touch event that carries a finger at each point (as a phone reports simultaneous fingers), which
    /// the one-finger road never sends; the fingers get ids from `firstId` on. `send` it with a phase: the
    /// same touches then go down, move or lift together.
    EventTouch touchesAtOnce(const std::vector<Vec2>& points, int firstId) {
        EventTouch event;
        for (size_t i = 0; i < points.size(); ++i) {
            auto* touch = new Touch();
            touch->autorelease();
            touch->setTouchInfo(firstId + static_cast<int>(i), points[i], Clock::monotonic(), true);
            event.touches.push_back(touch);
        }
        return event;
    }
    void send(EventTouch& event, EventTouch::Phase phase) {
        event.phase = phase;
        Director::instance().getEventDispatcher().dispatchTouchEvent(&event);
    }
    /// A touch at a design-space point, for calling a listener's handler directly.
    Touch* touchAt(Vec2 point) {
        touch_ = new Touch();
        touch_->autorelease();
        touch_->setTouchInfo(0, point, 0, true);
        return touch_;
    }
    testutil::TempDir dir_;
    TouchInput fingers_;
    Touch* touch_ = nullptr;
    int frameWidth_ = 540, frameHeight_ = 960; // a test may set another frame before SetUp runs
};

} // namespace eng::test
