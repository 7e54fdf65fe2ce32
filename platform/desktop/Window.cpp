// The desktop window: fixed-step frames at the display's refresh rate, the mouse as finger 0, touch-screen
// fingers as multi-touch, Escape/Backspace as the phone's back key, minimise/restore and focus as
// background/foreground, F11 for full screen, and --record writing the session as a runner script.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

#include "DesktopInput.h"
#include "FrameStepper.h"
#include "GlProbe.h"
#include "Runner.h"
#include "SceneDump.h"
#include "SessionRecorder.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "math/Random.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "render/Renderer.h"
#include "storage/KeyValueStore.h"

namespace marovel {
namespace {

constexpr double kMaxStall = 0.25; // a stall (debugger, drag of the window) must not jump the game ahead
constexpr double kGlProbeTimeout = 5; // seconds; a GL driver's start takes a tenth of that

/// The device language from SDL's preferred locales ("en", "zh-CN", ...); empty when unknown.
std::string systemLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string code;
    if (locales[0].language) {
        code = locales[0].language;
        if (locales[0].country) code += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
    return code;
}

/// --refresh, else the rate of the display the window opens on, else 60.
double frameRate(const CommandLine& options, SDL_Window* window) {
    if (options.refresh) return *options.refresh;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= kMinRefresh &&
        mode.refresh_rate <= kMaxRefresh)
        return mode.refresh_rate;
    return kDefaultRefresh;
}

/// The session's seed: --seed when given, else one from the system's entropy source, so that no two
/// sessions deal the same boards. Non-negative, so that a recording's header passes it back to --seed.
long pickSeed(const CommandLine& options) {
    if (options.seed) return *options.seed;
    std::random_device entropy;
    const uint64_t bits = (static_cast<uint64_t>(entropy()) << 32) | entropy();
    return static_cast<long>(bits & static_cast<uint64_t>(std::numeric_limits<long>::max()));
}

/// What makes a recorded session replay exactly: the session's seed and a clock that runs with game time
/// (the run's own --clock when given, else the time now).
struct Replayable {
    long seed;
    double epoch;
};

Replayable pickReplayable(const CommandLine& options, long seed) {
    return {seed, options.clock.value_or(static_cast<double>(std::time(nullptr)))};
}

std::string recordingHeader(const CommandLine& options, const Replayable& r, int width, int height, double refresh,
                            const std::string& storeCopy) {
    char line[512];
    std::string header = "# A window session of marovel, recorded with --record: every input at the frame it came.\n";
    snprintf(line, sizeof line,
             "# Replay: marovel --headless --size %dx%d --refresh %.17g --seed %ld --clock %.17g --language %s%s "
             "--script THIS_FILE\n",
             width, height, refresh, r.seed, r.epoch, eng::Director::instance().getLanguageCode().c_str(),
             options.autoplay ? " --autoplay" : "");
    header += line;
    header += storeCopy.empty()
                  ? "# The session started with no store: replay with an empty --data-dir.\n"
                  : "# The store it started with is " + std::filesystem::path(storeCopy).filename().string() +
                        ": replay with a --data-dir holding a copy of it named UserDefault.xml.\n";
    if (!options.serviceUrl.empty()) header += "# It talked to a service: a replay meets that server's answers again.\n";
    return header;
}

/// Copies the store the session starts from beside the recording; the copy's path, or empty when the
/// session starts without one.
std::string copyStartingStore(const std::string& recording) {
    const std::string store = eng::KeyValueStore::instance().filePath();
    std::error_code ec;
    if (!std::filesystem::exists(store, ec)) return {};
    const std::string copy = recording + ".UserDefault.xml";
    std::filesystem::copy_file(store, copy, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        eng::log("Window: cannot copy the store to \"%s\": %s", copy.c_str(), ec.message().c_str());
        return {};
    }
    return copy;
}

class WindowRun {
public:
    WindowRun(SDL_Window* window, SDL_Renderer* sdl, eng::Application& app, double refresh,
              std::optional<double> epoch)
        : window_(window), sdl_(sdl), renderer_(sdl), input_(app), frames_(refresh, epoch) {}

    eng::Renderer& renderer() { return renderer_; }
    DesktopInput& input() { return input_; }
    const FrameStepper& frames() const { return frames_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }

    /// The drawable size (pixels, hi-DPI aware) becomes the frame the game lays out in.
    void takeFrameSize() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_GetWindowSize(window_, &ww, &wh);
        if (w <= 0 || h <= 0) return;
        frameWidth_ = w;
        frameHeight_ = h;
        input_.setSizes(ww, wh, w, h);
        eng::View* view = eng::Director::instance().getView();
        if (view) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        renderer_.setViewport(w, h, view ? view->getScaleX() : 1, view ? view->getScaleY() : 1);
    }

    /// From now on the frame stays the size it had at launch: the game laid its screens out for it. A
    /// resized or full-screen window shows it scaled to fit, with bars on the sides or at the top and
    /// bottom; SDL maps the mouse and fingers back into the frame.
    void keepFrame() {
        takeFrameSize();
        SDL_RenderSetLogicalSize(sdl_, frameWidth_, frameHeight_);
        input_.setSizes(frameWidth_, frameHeight_, frameWidth_, frameHeight_);
    }

    int loop(std::optional<double> seconds) {
        const double start = eng::Clock::monotonic();
        double last = start, owed = 0;
        long long shown = 0;
        for (bool running = true; running;) {
            if (input_.isInBackground()) SDL_WaitEventTimeout(nullptr, 100); // nothing to draw: do not spin
            for (SDL_Event e; running && SDL_PollEvent(&e);) running = handle(e);
            const double now = eng::Clock::monotonic();
            owed += std::min(now - last, kMaxStall);
            last = now;
            // Whole frames of the fixed step, as many as the wall clock owes: game time keeps with real time
            // and every frame is one the headless runner can run again. Only the last one is drawn.
            const double step = 1 / frames_.refresh();
            const int due = static_cast<int>(owed / step);
            if (due == 0 && running) {
                running = handleInputUntil(now + step - owed);
                continue;
            }
            for (int i = 0; i < due && !eng::Director::instance().isEndRequested(); ++i) {
                frames_.run(i == due - 1);
                owed -= step;
            }
            if (due > 0 && !input_.isInBackground()) {
                SDL_RenderPresent(sdl_);
                ++shown;
            }
            if (eng::Director::instance().isEndRequested() || StopSignals::received() != 0) running = false;
            if (seconds && now - start >= *seconds) running = false;
        }
        // The frame rate the window held, the figure that tells whether this machine's renderer keeps up.
        const double elapsed = eng::Clock::monotonic() - start;
        eng::log("Window: %lld frames in %.1f s (%.1f fps)", shown, elapsed, elapsed > 0 ? shown / elapsed : 0.0);
        return 0;
    }

private:
    /// One event, handled as it arrives; false when it asks to quit.
    bool handle(const SDL_Event& e) {
        const DesktopInput::Result r = input_.handle(e, eng::Clock::monotonic());
        if (r == DesktopInput::Result::ToggleFullScreen) toggleFullScreen();
        return r != DesktopInput::Result::Quit;
    }

    /// Waits for the next frame step at `deadline` (Clock::monotonic), handling each event the moment it
    /// comes rather than at the step: a tap's note starts when the finger lands. No frame runs in between,
    /// so the game state a touch meets, and the frame a recording notes it at, are those of the next step
    /// either way. False when an event asks to quit.
    bool handleInputUntil(double deadline) {
        for (;;) {
            const double left = deadline - eng::Clock::monotonic();
            if (left <= 0) return true;
            // Whole milliseconds, rounded up: at most a millisecond late for the step, never a busy wait.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(left * 1000))) && !handle(e)) return false;
        }
    }

    void toggleFullScreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            eng::log("Window: cannot switch full screen: %s", SDL_GetError());
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    eng::Renderer renderer_;
    DesktopInput input_;
    FrameStepper frames_;
    int frameWidth_ = 1, frameHeight_ = 1;
};

/// Software renderer, drawing straight into the window's own surface. SDL would otherwise carry that
/// surface to the screen through a GL texture, which on a machine without a GPU costs more than the frame.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // a user's environment setting still wins
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

bool softwareForced() {
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return forced && SDL_strcasecmp(forced, "software") == 0;
}

/// The GPU renderer where there is a GPU; otherwise (none, a CPU rasterizer behind GL, or
/// SDL_RENDER_DRIVER=software) SDL's software renderer. `gl` is what the probe found before SDL started.
SDL_Renderer* createRenderer(SDL_Window* window, GlKind gl) {
    if (softwareForced()) return createSoftwareRenderer(window);
    if (gl == GlKind::Cpu) {
        eng::log("Window: GL draws on the CPU here; the software renderer is faster");
        return createSoftwareRenderer(window);
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    // The probe could not tell: the renderer's own context shows it (at the cost of the memory it leaves).
    if (gl == GlKind::Unknown && sdl && SDL_GetRendererInfo(sdl, &info) == 0 && SDL_strncmp(info.name, "opengl", 6) == 0 &&
        glRasterizesOnCpu()) {
        eng::log("Window: GL draws on the CPU here; the software renderer is faster");
        SDL_DestroyRenderer(sdl);
        sdl = nullptr;
    }
    return sdl ? sdl : createSoftwareRenderer(window);
}

void printNoDisplay(const char* why) {
    fprintf(stderr,
            "marovel: no display (%s); to see the game without one run: build/bin/marovel --headless "
            "--script tests/e2e/show.script\n",
            why);
}

} // namespace

int runWindow(const CommandLine& options) {
    StopSignals signals;
    if (std::string problem = applySharedOptions(options); !problem.empty()) {
        printErrorLine("marovel: " + problem);
        return 2;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // no synthesized touches from the mouse
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // and no synthesized mouse from touches
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // SDL's own handlers would turn SIGTERM into a plain close of the window (exit 0); ours end the run
    // as headless does.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const GlKind gl = softwareForced() ? GlKind::Unknown : probeGl(kGlProbeTimeout);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        printNoDisplay(SDL_GetError());
        return 1;
    }
    // These drivers show nothing: for a person at the machine that is the same as having no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)) {
        printNoDisplay((std::string("video driver \"") + driver + "\" shows nothing").c_str());
        SDL_Quit();
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("marovel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                          options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        printNoDisplay(SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* sdl = createRenderer(window, gl);
    if (!sdl) {
        fprintf(stderr, "marovel: cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    if (SDL_RendererInfo info; SDL_GetRendererInfo(sdl, &info) == 0) eng::log("Window: renderer \"%s\"", info.name);
    if (options.language.empty()) {
        if (std::string lang = systemLanguage(); isLanguageTag(lang)) eng::Director::instance().setLanguageCode(lang);
    }
    const long seed = pickSeed(options);
    eng::Random::shared().reseed(static_cast<uint64_t>(seed));
    const bool recording = !options.record.empty();
    std::optional<Replayable> replayable;
    if (recording) replayable = pickReplayable(options, seed);
    const std::optional<double> epoch = replayable ? std::optional<double>(replayable->epoch) : options.clock;
    eng::AudioEngine::instance().open();
    int code = 1;
    {
        eng::Director& d = eng::Director::instance();
        eng::Application* app = createApplication(options.demo);
        WindowRun run(window, sdl, *app, frameRate(options, window), epoch);
        eng::log("Window: frames of 1/%g s", run.frames().refresh());
        eng::View* view = eng::View::create("marovel");
        d.setView(view);
        d.setRenderer(&run.renderer());
        run.takeFrameSize();
        SessionRecorder recorder(run.frames());
        std::string problem;
        if (recording) {
            problem = recorder.open(options.record,
                                    recordingHeader(options, *replayable, run.frameWidth(), run.frameHeight(),
                                                    run.frames().refresh(), copyStartingStore(options.record)));
            run.input().setRecorder(&recorder);
        }
        if (!problem.empty()) {
            printErrorLine("marovel: " + problem);
            code = 2;
        } else if (!app->applicationDidFinishLaunching()) {
            fprintf(stderr, "marovel: the application did not start\n");
        } else {
            run.keepFrame(); // the game set its design resolution: recompute the scale
            code = run.loop(options.seconds);
            if (!options.dumpAtExit.empty() && !writeSceneDump(options.dumpAtExit)) {
                printErrorLine("marovel: --dump: cannot write \"" + options.dumpAtExit + "\"");
                code = 1;
            }
            // Closing the window ends the game as the quit dialog's "End Game" does, with the records saved.
            if (!eng::KeyValueStore::instance().flush()) eng::log("Window: the store could not be saved");
            if (!recorder.finish()) {
                printErrorLine("marovel: --record: the recording \"" + options.record + "\" is incomplete");
                code = 1;
            }
            app->applicationWillTerminate();
            if (const int signal = StopSignals::received(); signal != 0 && code == 0) {
                printErrorLine(endBySignal(signal, run.frames().frames()));
                code = 128 + signal;
            }
        }
        d.reset();
        d.setRenderer(nullptr);
        d.setView(nullptr);
    }
    eng::AudioEngine::instance().close();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

} // namespace marovel
