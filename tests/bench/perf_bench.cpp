// Steady play of each mode of tests/soak/modes.txt, in process, on the headless frame the runner uses
// (540 x 960, 768 units wide), with the perfect player tapping. Per mode it prints one line of JSON:
//   logic_us     mean cost of Director::stepLogic (no drawing) per frame
//   frame_us     mean cost of a whole frame (Director::mainLoop: logic, drawing, pool)
//   new_per_frame  global operator new calls per frame in steady play (goal 0)
//   touches, touch_to_sound_max, touch_to_sound_mean   frames from a touch to its sound being started,
//                from the audio engine's records (goal 0)
// tests/bench/report.py turns this into the table of docs/performance.md.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Sound.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "files/Files.h"
#include "game/AutoPlayer.h"
#include "game/BaseGameLayer.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "storage/KeyValueStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60;
// Frames measured per phase (--frames N changes it; CTest uses a short run); the warm-up before them lets
// the board reach its steady speed and pools their steady size.
int kMeasuredFrames = 1200;
constexpr int kWarmUpFrames = 600;

struct ModeLine {
    std::string name;
    int mode = 0;
    int subMode = 0;
};

std::vector<ModeLine> readModes(const char* path) {
    std::vector<ModeLine> modes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ModeLine m;
        if (fields >> m.name >> m.mode >> m.subMode) modes.push_back(m);
    }
    return modes;
}

std::filesystem::path benchDataDir() {
    return std::filesystem::temp_directory_path() / ("marovel-bench-" + std::to_string(::getpid()));
}

/// The game's content and a private store, as the application sets them up; again after each director reset.
void useGameContent() {
    eng::Director::instance().setContentScaleFactor(2);
    eng::Files& files = eng::Files::instance();
    files.setResourceRoot(MAROVEL_RESOURCES_DIR);
    files.setSearchPaths({"res", "res/textures", "res/fonts", "res/localizations", "res/sound", "share"});
    files.setWritablePath(benchDataDir().string());
    eng::KeyValueStore::instance().setFilePath((benchDataDir() / "UserDefault.xml").string());
    eng::AudioEngine::instance().open();
}

/// The runner's headless frame, once for the process.
class Headless {
public:
    Headless() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = new eng::Renderer(sdl_);
        eng::View* view = eng::View::create("bench");
        view->setFrameSize(540, 960);
        view->setDesignResolutionSize(768, 768, eng::ResolutionPolicy::FixedWidth);
        eng::Director& d = eng::Director::instance();
        d.setView(view);
        d.setRenderer(renderer_);
        std::filesystem::create_directories(benchDataDir());
    }
    ~Headless() {
        eng::Director& d = eng::Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        d.setView(nullptr);
        delete renderer_;
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
        std::filesystem::remove_all(benchDataDir());
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* sdl_;
    eng::Renderer* renderer_;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void measure(const ModeLine& m) {
    eng::Director& d = eng::Director::instance();
    d.reset();
    useGameContent();
    srand48(1);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(BaseGameLayer::create(static_cast<GameMode>(m.mode), m.subMode));
    d.runWithScene(scene);
    Sound::resetPiano(); // as the application does at start
    AutoPlayer player;

    // Notes the frame of every touch, ahead of the game's own listener, claiming nothing.
    std::vector<unsigned long long> touchFrames;
    touchFrames.reserve(kMeasuredFrames);
    bool recording = false;
    eng::EventListenerTouchOneByOne* observer = eng::EventListenerTouchOneByOne::create();
    observer->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        if (recording) touchFrames.push_back(d.getTotalFrames());
        return false;
    };
    d.getEventDispatcher().addEventListenerWithFixedPriority(observer, -1000);

    for (int i = 0; i < kWarmUpFrames; ++i) player.step(), d.mainLoop(kStep);

    // Whole frames: allocations, cost, touch-to-sound.
    eng::AudioEngine::instance().clearRecords();
    recording = true;
    const long long news = bench::newCount;
    Clock::duration frameTime{};
    for (int i = 0; i < kMeasuredFrames; ++i) {
        player.step();
        const auto start = Clock::now();
        d.mainLoop(kStep);
        frameTime += Clock::now() - start;
    }
    const double newPerFrame = static_cast<double>(bench::newCount - news) / kMeasuredFrames;
    recording = false;
    const auto& records = eng::AudioEngine::instance().getRecords();
    unsigned long long latencyMax = 0, latencySum = 0, matched = 0;
    for (unsigned long long touch : touchFrames) {
        auto it = std::find_if(records.begin(), records.end(), [&](const eng::SoundRecord& r) { return r.frame >= touch; });
        if (it == records.end()) continue;
        latencyMax = std::max(latencyMax, it->frame - touch);
        latencySum += it->frame - touch;
        ++matched;
    }

    // Logic only: the same play without drawing (the pool is drained as a frame would).
    Clock::duration logicTime{};
    for (int i = 0; i < kMeasuredFrames; ++i) {
        player.step();
        const auto start = Clock::now();
        d.stepLogic(kStep);
        logicTime += Clock::now() - start;
        eng::AutoreleasePool::instance().drain();
    }
    d.getEventDispatcher().removeEventListener(observer);

    std::printf("{\"mode\": \"%s\", \"frames\": %d, \"logic_us\": %.1f, \"frame_us\": %.1f, \"new_per_frame\": %.3f, "
                "\"touches\": %zu, \"touches_with_sound\": %llu, \"touch_to_sound_max\": %llu, "
                "\"touch_to_sound_mean\": %.2f}\n",
                m.name.c_str(), kMeasuredFrames, micros(logicTime) / kMeasuredFrames,
                micros(frameTime) / kMeasuredFrames, newPerFrame, touchFrames.size(), matched, latencyMax,
                matched ? static_cast<double>(latencySum) / static_cast<double>(matched) : 0.0);
    std::fflush(stdout);
}

} // namespace

/// perf_bench [--frames N] [MODES_FILE]
int main(int argc, char** argv) {
    eng::setLogSink([](eng::LogLevel, const char*, const std::string&) {}); // the game's chatter is no result
    const char* modesFile = MAROVEL_MODES_FILE;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--frames" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            kMeasuredFrames = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-') {
            modesFile = argv[i];
        } else {
            std::fprintf(stderr, "perf_bench: unknown argument %s (usage: perf_bench [--frames N] [MODES_FILE])\n", argv[i]);
            return 2;
        }
    }
    const std::vector<ModeLine> modes = readModes(modesFile);
    if (modes.empty()) {
        std::fprintf(stderr, "perf_bench: no modes in %s\n", modesFile);
        return 1;
    }
    Headless headless;
    for (const ModeLine& m : modes) measure(m);
    return 0;
}
