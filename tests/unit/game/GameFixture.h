#pragma once
// A headless director laid out like the phone (768 units wide), the built pictures on the search paths and
// a private key-value store, for tests of screens and modes.
#include <cstdlib>

#include "Helper/Share/Sharer.h"
#include "HeadlessFixture.h"
#include "TempDir.h"
#include "audio/AudioEngine.h"
#include "files/Files.h"
#include "input/Touch.h"
#include "math/Random.h"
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
    /// A touch at a design-space point.
    Touch* touchAt(Vec2 point) {
        touch_ = new Touch();
        touch_->autorelease();
        touch_->setTouchInfo(0, point, 0, true);
        return touch_;
    }
    testutil::TempDir dir_;
    Touch* touch_ = nullptr;
    int frameWidth_ = 540, frameHeight_ = 960; // a test may set another frame before SetUp runs
};

} // namespace eng::test
