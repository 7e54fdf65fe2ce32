// Steady play of each mode of tests/soak/modes.txt, in process, on the headless frame the runner uses
// (540 x 960 unless --size says otherwise, 768 units wide), with the perfect player tapping. A run that ends (the counted courses end
// within seconds) is restarted as the result screen's "again" does; the frames where a run ends or
// restarts are left out of every figure, so each row measures the mode being played. Per mode it prints
// one line of JSON:
//   frames       frames of play measured per phase; restarts  runs restarted during the measured phases
//   logic_us     mean cost of Director::stepLogic (no drawing) per frame
//   frame_us     mean cost of a whole frame (Director::mainLoop: logic, drawing, pool), less the time this
//                bench spends reading the stacks of SDL's allocations
//   frame_p50_us, frame_p95_us, frame_p99_us, frame_max_us   percentiles (nearest rank) and the longest of
//                the whole frames in the thread's CPU time (CLOCK_THREAD_CPUTIME_ID), which the load of a
//                shared machine moves far less than wall time; frame_wall_p50_us ... frame_wall_max_us the
//                same in wall time; both less the stack reading, as frame_us
//   new_per_frame  global operator new calls per frame in steady play
//   allocs_per_frame  every allocation of the main thread per frame (malloc and its kin, operator new
//                included; -1 where a sanitizer owns malloc), split into
//     sdl_render_allocs_per_frame  those SDL's renderer makes inside a call of eng::Renderer, and
//     our_allocs_per_frame         all the others: the game's, the engine's and the libraries' it calls (goal 0)
//   touches, touch_to_sound_max, touch_to_sound_mean   frames from a touch to its sound being started,
//                from the audio engine's records (goal 0), over the sounding touches only
//   touches_silent  touches with no sound before the next touch (a rest in the song), reported apart
// tests/bench/report.py turns this into the table of docs/performance.md.
#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "AllocationCounter.h"
#include "Percentile.h"
#include "GameOver.h"
#include "Sound.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "files/Files.h"
#include "game/AutoPlayer.h"
#include "game/BaseGameLayer.h"
#include "game/GameMode.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "storage/KeyValueStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60;
// Frames measured per phase (--frames N changes it); the warm-up before them (--warm-up N) lets the board
// reach its steady speed and pools their steady size. CTest asserts no figure, so it runs both short.
int kMeasuredFrames = 1200;
int kWarmUpFrames = 600;
int gFrameWidth = 540, gFrameHeight = 960;
bool gShowSites = false; // --sites: the most frequent call stacks of the counted allocations, on stderr

// Allocations of the main thread -----------------------------------------------------------------------------

// SDL allocates through these, so an allocation is known to be SDL's own; SDL's stack then tells whether
// eng::Renderer called it (the renderer's drawing) or something else did (textures, surfaces, fonts).
thread_local bool gViaSdl = false;
long long gSdlRenderAllocs = 0;
void* gSdlBase = nullptr;
void* sdlMalloc(size_t n) {
    gViaSdl = true;
    void* p = std::malloc(n);
    gViaSdl = false;
    return p;
}
void* sdlCalloc(size_t n, size_t size) {
    gViaSdl = true;
    void* p = std::calloc(n, size);
    gViaSdl = false;
    return p;
}
void* sdlRealloc(void* p, size_t n) {
    gViaSdl = true;
    void* q = std::realloc(p, n);
    gViaSdl = false;
    return q;
}
void sdlFree(void* p) { std::free(p); }

bool inSdl(void* address) {
    Dl_info info;
    return dladdr(address, &info) && info.dli_fbase == gSdlBase;
}

constexpr int kStackDepth = 64;
constexpr int kSiteStackFrames = 16; // frames kept per site, outward from the allocation
constexpr size_t kMaxSites = 1 << 15;
void* gSiteStacks[kMaxSites][kSiteStackFrames]; // static, so recording allocates nothing
size_t gSites = 0;
bool gRecordSites = false;

/// Whether the stack, past the counting hooks, runs through SDL and leaves it into eng::Renderer.
bool calledFromRenderer(void* const* frames, int n) {
    int i = 0;
    while (i < n && !inSdl(frames[i])) ++i;
    while (i < n && inSdl(frames[i])) ++i;
    Dl_info info;
    return i < n && dladdr(frames[i], &info) && info.dli_sname && std::strncmp(info.dli_sname, "_ZN3eng8Renderer", 16) == 0;
}

/// The calling thread's CPU time in nanoseconds.
long long threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Spent reading stacks, in wall and in CPU time: taken out of the frame times, it is the bench's own.
Clock::duration gHookTime{};
long long gHookCpuNanos = 0;

__attribute__((noinline)) void readStack() {
    void* frames[kStackDepth];
    const int n = backtrace(frames, kStackDepth);
    if (gViaSdl && calledFromRenderer(frames, n)) ++gSdlRenderAllocs;
    if (!gRecordSites || gSites == kMaxSites) return;
    constexpr int kHookFrames = 3; // readStack, onAllocation and the counting malloc
    for (int f = 0; f < kSiteStackFrames; ++f) gSiteStacks[gSites][f] = f + kHookFrames < n ? frames[f + kHookFrames] : nullptr;
    ++gSites;
}

void onAllocation() {
    if (!gViaSdl && !gRecordSites) return;
    const auto start = Clock::now();
    const long long cpuStart = threadCpuNanos();
    readStack();
    gHookCpuNanos += threadCpuNanos() - cpuStart;
    gHookTime += Clock::now() - start;
}

std::string describe(void* address) {
    Dl_info info;
    if (!address || !dladdr(address, &info)) return "?";
    std::string where = info.dli_fname ? std::filesystem::path(info.dli_fname).filename().string() : "?";
    if (!info.dli_sname) return where;
    int status = 0;
    char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    where += std::string(" ") + (status == 0 ? name : info.dli_sname);
    std::free(name);
    return where;
}

/// The recorded stacks, the most frequent first, with their count per frame.
void printSites(const std::string& mode) {
    std::map<std::vector<void*>, long long> counts;
    for (size_t i = 0; i < gSites; ++i) ++counts[std::vector<void*>(gSiteStacks[i], gSiteStacks[i] + kSiteStackFrames)];
    std::vector<std::pair<long long, std::vector<void*>>> sorted;
    for (const auto& [stack, count] : counts) sorted.emplace_back(count, stack);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "== %s: %zu allocations recorded\n", mode.c_str(), gSites);
    for (size_t i = 0; i < sorted.size() && i < 12; ++i) {
        std::fprintf(stderr, "  %.3f per frame\n", static_cast<double>(sorted[i].first) / kMeasuredFrames);
        for (void* frame : sorted[i].second)
            if (frame) std::fprintf(stderr, "      %s\n", describe(frame).c_str());
    }
}

struct ModeLine {
    std::string name;
    GameMode mode = kModeClassic;
    int subMode = 0;
};

/// The lines "NAME start MODE SUB" of the modes file; a line naming no mode is an error.
bool readModes(const char* path, std::vector<ModeLine>& modes) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ModeLine m;
        std::string start, mode;
        if (!(fields >> m.name >> start >> mode >> m.subMode) || start != "start" || !isKnownMode(modeNamed(mode))) {
            std::fprintf(stderr, "perf_bench: %s: not 'NAME start MODE SUB' of a known mode: %s\n", path, line.c_str());
            return false;
        }
        m.mode = static_cast<GameMode>(modeNamed(mode));
        modes.push_back(m);
    }
    return true;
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
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, gFrameWidth, gFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = new eng::Renderer(sdl_);
        eng::View* view = eng::View::create("bench");
        view->setFrameSize(static_cast<float>(gFrameWidth), static_cast<float>(gFrameHeight));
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

/// One measured whole frame, out of line so that an instruction counter can count exactly these frames:
/// `valgrind --tool=callgrind --toggle-collect=marovel_bench_whole_frame` (tests/bench/callgrind_modes.sh,
/// which also leaves the warm-up and the logic phase uninstrumented, `--instr-atstart=no`).
extern "C" __attribute__((noinline)) void marovel_bench_whole_frame(eng::Director* d) { d->mainLoop(kStep); }

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

/// Plays one frame: the player's step, then `frame` (a whole frame or logic only). Answers whether the frame
/// was play: a run that ended in it is restarted as "again" does, and that frame is not play.
template <class Frame>
bool playFrame(BaseGameLayer& layer, AutoPlayer& player, Frame&& frame) {
    player.step();
    frame();
    if (!layer.hasResultScreen()) return true;
    layer.resultScreen()->again(nullptr);
    return false;
}

/// The cost of each frame of a phase, kept to read its percentiles; sized before the phase, so that noting
/// a frame allocates nothing.
struct FrameCosts {
    std::vector<long long> cpuNanos, wallNanos;
    FrameCosts() {
        cpuNanos.reserve(static_cast<size_t>(kMeasuredFrames));
        wallNanos.reserve(static_cast<size_t>(kMeasuredFrames));
    }
};

double percentileMicros(std::vector<long long>& nanos, double p) {
    return static_cast<double>(bench::nearestRankPercentile(nanos, p)) / 1000.0;
}

struct Phase {
    Clock::duration time{};
    long long news = 0, allocs = 0, sdlRenderAllocs = 0;
    int restarts = 0;
    FrameCosts costs;
};

/// kMeasuredFrames frames of play through `frame`, with their cost and their allocations, into `phase`
/// (made by the caller before any allocation is recorded: sizing its frame costs allocates).
template <class Frame>
void measurePhase(BaseGameLayer& layer, AutoPlayer& player, Frame&& frame, Phase& phase) {
    for (int played = 0; played < kMeasuredFrames;) {
        const long long news = bench::newCount, allocs = bench::mallocCount, sdlRender = gSdlRenderAllocs;
        const size_t sites = gSites;
        const auto hooks = gHookTime;
        const long long hooksCpu = gHookCpuNanos;
        const long long cpuStart = threadCpuNanos();
        const auto start = Clock::now();
        const bool play = playFrame(layer, player, frame);
        const auto took = Clock::now() - start - (gHookTime - hooks);
        const long long tookCpu = threadCpuNanos() - cpuStart - (gHookCpuNanos - hooksCpu);
        if (!play) {
            gSites = sites; // a restart's allocations are not play's
            ++phase.restarts;
            continue;
        }
        phase.time += took;
        phase.costs.cpuNanos.push_back(tookCpu);
        phase.costs.wallNanos.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
        phase.news += bench::newCount - news;
        phase.allocs += bench::mallocCount - allocs;
        phase.sdlRenderAllocs += gSdlRenderAllocs - sdlRender;
        ++played;
    }
}

void measure(const ModeLine& m) {
    eng::Director& d = eng::Director::instance();
    d.reset();
    useGameContent();
    eng::Random::shared().reseed(1);
    eng::Scene* scene = eng::Scene::create();
    BaseGameLayer* layer = BaseGameLayer::create(m.mode, m.subMode);
    scene->addChild(layer);
    d.runWithScene(scene);
    Sound::resetPiano(); // as the application does at start
    AutoPlayer player;
    auto wholeFrame = [&d] { d.mainLoop(kStep); };
    auto measuredWholeFrame = [&d] { marovel_bench_whole_frame(&d); };
    auto logicOnly = [&d] {
        d.stepLogic(kStep);
        eng::AutoreleasePool::instance().drain(); // as a frame would
    };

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

    for (int i = 0; i < kWarmUpFrames; ++i) playFrame(*layer, player, wholeFrame);

    // Whole frames: allocations, cost, touch-to-sound.
    eng::AudioEngine::instance().clearRecords();
    recording = true;
    Phase whole;
    gSites = 0;
    gRecordSites = gShowSites;
    CALLGRIND_START_INSTRUMENTATION;
    measurePhase(*layer, player, measuredWholeFrame, whole);
    CALLGRIND_STOP_INSTRUMENTATION;
    gRecordSites = false;
    recording = false;
    if (gShowSites) printSites(m.name);
    const auto& records = eng::AudioEngine::instance().getRecords();
    // A touch is paired with the first sound started from its frame until the next touch's frame; a touch
    // with none there is silent (a rest in the song) and counted apart, never paired with the next sound.
    unsigned long long latencyMax = 0, latencySum = 0, matched = 0, silent = 0;
    for (size_t i = 0; i < touchFrames.size(); ++i) {
        const unsigned long long touch = touchFrames[i];
        auto next = std::find_if(touchFrames.begin() + static_cast<long>(i), touchFrames.end(),
                                 [&](unsigned long long t) { return t > touch; });
        const unsigned long long until = next == touchFrames.end() ? ~0ull : *next;
        auto it = std::find_if(records.begin(), records.end(), [&](const eng::SoundRecord& r) { return r.frame >= touch; });
        if (it == records.end() || it->frame >= until) {
            ++silent;
            continue;
        }
        latencyMax = std::max(latencyMax, it->frame - touch);
        latencySum += it->frame - touch;
        ++matched;
    }

    // Logic only: the same play without drawing.
    Phase logic;
    measurePhase(*layer, player, logicOnly, logic);
    d.getEventDispatcher().removeEventListener(observer);

    const auto perFrame = [](long long count) {
        return bench::kMallocCounted ? static_cast<double>(count) / kMeasuredFrames : -1.0;
    };
    std::vector<long long>& cpu = whole.costs.cpuNanos;
    std::vector<long long>& wall = whole.costs.wallNanos;
    std::printf("{\"mode\": \"%s\", \"size\": \"%dx%d\", \"frames\": %d, \"restarts\": %d, \"logic_us\": %.1f, "
                "\"frame_us\": %.1f, \"new_per_frame\": %.3f, \"allocs_per_frame\": %.3f, "
                "\"sdl_render_allocs_per_frame\": %.3f, \"our_allocs_per_frame\": %.3f, \"touches\": %zu, "
                "\"touches_with_sound\": %llu, \"touches_silent\": %llu, "
                "\"touch_to_sound_max\": %llu, \"touch_to_sound_mean\": %.2f, "
                "\"frame_p50_us\": %.1f, \"frame_p95_us\": %.1f, \"frame_p99_us\": %.1f, \"frame_max_us\": %.1f, "
                "\"frame_wall_p50_us\": %.1f, \"frame_wall_p95_us\": %.1f, \"frame_wall_p99_us\": %.1f, "
                "\"frame_wall_max_us\": %.1f}\n",
                m.name.c_str(), gFrameWidth, gFrameHeight, kMeasuredFrames, whole.restarts + logic.restarts,
                micros(logic.time) / kMeasuredFrames, micros(whole.time) / kMeasuredFrames,
                static_cast<double>(whole.news) / kMeasuredFrames, perFrame(whole.allocs),
                perFrame(whole.sdlRenderAllocs), perFrame(whole.allocs - whole.sdlRenderAllocs),
                touchFrames.size(), matched, silent, latencyMax,
                matched ? static_cast<double>(latencySum) / static_cast<double>(matched) : 0.0,
                percentileMicros(cpu, 0.50), percentileMicros(cpu, 0.95), percentileMicros(cpu, 0.99),
                percentileMicros(cpu, 1.0), percentileMicros(wall, 0.50), percentileMicros(wall, 0.95),
                percentileMicros(wall, 0.99), percentileMicros(wall, 1.0));
    std::fflush(stdout);
}

/// A whole decimal number of at least `least` into `out`; anything else leaves it and answers false.
bool readCount(const char* text, int least, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < least || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

/// "WxH" of a frame size into the frame globals; anything else leaves them and answers false.
bool readSize(const char* text) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    gFrameWidth = w;
    gFrameHeight = h;
    return true;
}

/// perf_bench [--frames N] [--warm-up N] [--size WxH] [--sites] [MODES_FILE]
int main(int argc, char** argv) {
    // Before SDL allocates anything, so that every SDL allocation is known as one.
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
    Dl_info sdl;
    if (dladdr(reinterpret_cast<void*>(&SDL_RenderClear), &sdl)) gSdlBase = sdl.dli_fbase;
    void* warm[1];
    backtrace(warm, 1); // loads the unwinder now, not inside the first counted allocation
    bench::onCountedAllocation = onAllocation;
    bench::countAllocationsOnThisThread();
    eng::setLogSink([](eng::LogLevel, const char*, const std::string&) {}); // the game's chatter is no result
    const char* modesFile = MAROVEL_MODES_FILE;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc && readCount(argv[i + 1], 1, kMeasuredFrames)) {
            ++i;
        } else if (arg == "--warm-up" && i + 1 < argc && readCount(argv[i + 1], 0, kWarmUpFrames)) {
            ++i;
        } else if (arg == "--size" && i + 1 < argc && readSize(argv[i + 1])) {
            ++i;
        } else if (arg == "--sites") {
            gShowSites = true;
        } else if (argv[i][0] != '-') {
            modesFile = argv[i];
        } else {
            std::fprintf(stderr, "perf_bench: unknown argument %s (usage: perf_bench [--frames N] [--warm-up N] [--size WxH] [--sites] [MODES_FILE])\n",
                         argv[i]);
            return 2;
        }
    }
    std::vector<ModeLine> modes;
    if (!readModes(modesFile, modes)) return 1;
    if (modes.empty()) {
        std::fprintf(stderr, "perf_bench: no modes in %s\n", modesFile);
        return 1;
    }
    Headless headless;
    for (const ModeLine& m : modes) measure(m);
    return 0;
}
