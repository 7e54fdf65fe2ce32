// A stand-in game for the start-hook, watchdog and signal tests: defines marovel_create_application() the
// way the real game does, with a scene the test can recognise in a dump, a record it holds unsaved and an
// autoplay hook that hangs.
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "base/Director.h"
#include "base/View.h"
#include "files/Files.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "scene/Scene.h"
#include "storage/KeyValueStore.h"

namespace {

constexpr int kFakeGameTag = 4242;

class FakeGameApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director& d = eng::Director::instance();
        d.getView()->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::FixedWidth);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create({10, 200, 10, 255}), 0, kFakeGameTag);
        d.runWithScene(scene);
        // Set, not flushed: only an orderly end of the run saves it. The marker tells a test the game is up.
        eng::KeyValueStore::instance().setIntegerForKey("fakeBest", 77);
        std::ofstream(eng::Files::instance().getWritablePath() + "launched") << "fake game launched\n";
        // A player that hangs on its tenth frame: what the runner's watchdog is for.
        eng::setAutoplayHook([] {
            if (eng::Director::instance().getTotalFrames() == 10) std::this_thread::sleep_for(std::chrono::seconds(30));
        });
        return true;
    }
};

std::unique_ptr<FakeGameApplication> g_app;

} // namespace

extern "C" void marovel_create_application(void) { g_app = std::make_unique<FakeGameApplication>(); }
