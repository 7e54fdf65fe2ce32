// The headless runner: a software renderer on an off-screen surface, a fixed step (1/60 s, or 1/HZ with
// --refresh), a script of
// touches and keys, and a watchdog that ends a run whose frames stop advancing.
#include <SDL.h>
#include <SDL_image.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FrameStepper.h"
#include "Runner.h"
#include "SceneDump.h"
#include "Script.h"
#include "Helper/Share/NativeUtils.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "platform/TouchInput.h"
#include "render/Renderer.h"
#include "storage/KeyValueStore.h"

namespace marovel {
namespace {

/// Ends the process when the frame counter stops moving for `limit` seconds of wall time (a hang).
class Watchdog {
public:
    explicit Watchdog(double limit) : thread_([this, limit] { watch(limit); }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    void beat() { beats_.fetch_add(1, std::memory_order_relaxed); }

private:
    void watch(double limit) {
        using clock = std::chrono::steady_clock;
        unsigned long long seen = beats_.load();
        auto since = clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const unsigned long long now = beats_.load();
            if (now != seen) {
                seen = now;
                since = clock::now();
            } else if (std::chrono::duration<double>(clock::now() - since).count() >= limit) {
                fprintf(stderr, "marovel: no new frame for %g s after frame %llu: the run hung\n", limit, now);
                fflush(stderr);
                _exit(3);
            }
        }
    }
    std::atomic<unsigned long long> beats_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// The off-screen frame and the engine objects bound to it, released in the right order.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;

    bool create(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        sdl = SDL_CreateSoftwareRenderer(surface);
        if (!sdl) return false;
        renderer = std::make_unique<eng::Renderer>(sdl);
        renderer->setViewport(w, h, 1, 1);
        return true;
    }
    ~Offscreen() {
        eng::Director& d = eng::Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        d.setView(nullptr);
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
};

class HeadlessRun {
public:
    HeadlessRun(const CommandLine& options, eng::Application& app, Offscreen& screen)
        : options_(options), app_(app), screen_(screen), watchdog_(options.watchdogSeconds),
          frames_(options.refresh.value_or(kDefaultRefresh), options.clock) {
        // A limit shorter than a frame still runs one (zero would mean no limit at all).
        if (options.seconds) {
            frameLimit_ = std::max(
                1ull, static_cast<unsigned long long>(std::ceil(*options.seconds * frames_.refresh() - 1e-6)));
        }
    }

    /// The problem that ended the run, as its one error line; empty when none did.
    const std::string& error() const { return error_; }
    unsigned long long frames() const { return frames_.frames(); }

    /// Runs the script (if any), then frames until --seconds (if given). Returns the exit code.
    int run(const std::vector<ScriptCommand>& script) {
        for (const ScriptCommand& cmd : script) {
            if (finished()) break;
            if (!executeNow(cmd)) return 1;
            if (quit_) return 0;
        }
        // With a script the run ends at its last line; without one it lasts --seconds.
        if (options_.script.empty()) {
            while (!finished()) step();
        }
        return 0;
    }

    bool finished() const {
        return eng::Director::instance().isEndRequested() || (frameLimit_ && frames_.frames() >= frameLimit_) ||
               StopSignals::received() != 0;
    }

    /// Runs one command; false when it failed (the reason is printed).
    bool execute(const ScriptCommand& cmd) {
        if (quit_) return true;
        return executeNow(cmd);
    }

private:

    void step() {
        frames_.run();
        watchdog_.beat();
    }

    /// Touch time stamps follow game time headless, so a replay gives the same events.
    double now() const { return frames_.gameTime(); }

    /// Kept for the end of the run, so that no log line of the wind-down follows it.
    /// Runs frames until the game has no request running or undelivered, at most `cmd.seconds` of wall time
    /// (the transfers take real time while frames take almost none).
    bool waitForNetwork(const ScriptCommand& cmd) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(cmd.seconds);
        while (networkBusy() && !finished()) {
            if (std::chrono::steady_clock::now() >= end) {
                return fail(cmd, "the network is still busy after " + std::to_string(cmd.seconds) + " s");
            }
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// The program's "waitnet" command answers non-empty while its requests are running or undelivered; a
    /// program without it has none.
    static bool networkBusy() {
        const std::optional<std::string> reply = eng::runRunnerCommand("waitnet");
        return reply && !reply->empty();
    }

    /// "start MODE SUB", handed to the program's "start" command: empty when the mode started, else why not.
    bool startMode(const ScriptCommand& cmd) {
        const std::optional<std::string> reply = eng::runRunnerCommand("start", {cmd.mode, std::to_string(cmd.subMode)});
        if (!reply) return fail(cmd, "this program has no modes to start (the game registers them)");
        if (!reply->empty()) return fail(cmd, *reply);
        return true;
    }

    /// "autoplay on|off|miss N" turns the autoplay hook on or off here and hands the line's words to the
    /// program's "autoplay" command (its bots' miss count); a program without one just plays or stops.
    bool setAutoplay(const ScriptCommand& cmd) {
        eng::launchOptions().autoplay = cmd.on;
        const std::optional<std::string> reply = eng::runRunnerCommand(
            "autoplay", cmd.missAfter >= 0 ? std::vector<std::string>{"miss", std::to_string(cmd.missAfter)}
                                           : std::vector<std::string>{cmd.on ? "on" : "off"});
        if (reply && !reply->empty()) return fail(cmd, *reply);
        return true;
    }

    bool fail(const ScriptCommand& cmd, const std::string& problem) {
        error_ = options_.script + ":" + std::to_string(cmd.line) + ": " + problem;
        return false;
    }

    bool screenshot(const ScriptCommand& cmd) {
        eng::Director& d = eng::Director::instance();
        if (d.getTotalFrames() == 0) d.drawScene(); // nothing drawn yet: show the first frame
        SDL_RenderFlush(screen_.sdl);
        if (IMG_SavePNG(screen_.surface, cmd.file.c_str()) != 0) {
            return fail(cmd, "cannot write screenshot \"" + cmd.file + "\": " + SDL_GetError());
        }
        return true;
    }

    /// The same C++ entry points that the Java side's natives reach.
    static void callNative(const ScriptCommand& cmd) {
        using Native = ScriptCommand::Native;
        switch (cmd.native) {
        case Native::Key: NativeUtils::nativeBroadcastSpecialKeyUp(cmd.values[0]); break;
        case Native::Ads: NativeUtils::nativeOnAdsResult(cmd.values[0], cmd.values[1]); break;
        case Native::SignIn: NativeUtils::nativeReportGameSerivesResult(cmd.values[0]); break;
        case Native::Push: NativeUtils::nativePushMessageReceived(cmd.values[0], cmd.text); break;
        }
    }

    /// A key as the window delivers it: 0 is the back key, whose release also runs the back-key hook.
    static void dispatchKey(char character, bool pressed) {
        eng::EventKeyboard key(character ? eng::KeyCode::Character : eng::KeyCode::Back, pressed, character);
        eng::Director::instance().getEventDispatcher().dispatchKeyboardEvent(&key);
        if (!character && !pressed) eng::runBackKeyHook();
    }

    bool executeNow(const ScriptCommand& cmd) {
        using Kind = ScriptCommand::Kind;
        const eng::Vec2 at{cmd.x, cmd.y};
        switch (cmd.kind) {
        case Kind::Wait:
            for (unsigned long long n = frames_.framesIn(cmd.seconds); n > 0 && !finished(); --n) step();
            return true;
        case Kind::WaitNet:
            return waitForNetwork(cmd);
        case Kind::Tap:
            touches_.down(0, at, now());
            step();
            touches_.up(0, at, now());
            return true;
        case Kind::Down:
            if (touches_.isDown(cmd.id)) return fail(cmd, "finger " + std::to_string(cmd.id) + " is already down");
            touches_.down(cmd.id, at, now());
            return true;
        case Kind::Move:
        case Kind::Up:
            if (!touches_.isDown(cmd.id)) return fail(cmd, "finger " + std::to_string(cmd.id) + " is not down");
            if (cmd.kind == Kind::Move) {
                touches_.move(cmd.id, at, now());
            } else {
                touches_.up(cmd.id, at, now());
            }
            return true;
        case Kind::Key:
            if (cmd.key == 0) {
                dispatchKey(0, false);
            } else {
                dispatchKey(cmd.key, true); // pressed for one frame, as tap holds a finger
                step();
                dispatchKey(cmd.key, false);
            }
            return true;
        case Kind::Press:
        case Kind::Release:
            dispatchKey(cmd.key, cmd.kind == Kind::Press);
            return true;
        case Kind::Cancel:
            touches_.cancelAll(now());
            return true;
        case Kind::Background:
            app_.applicationDidEnterBackground();
            return true;
        case Kind::Foreground:
            app_.applicationWillEnterForeground();
            return true;
        case Kind::Screenshot:
            return screenshot(cmd);
        case Kind::Dump:
            if (!writeSceneDump(cmd.file)) return fail(cmd, "cannot write dump \"" + cmd.file + "\"");
            return true;
        case Kind::Autoplay:
            return setAutoplay(cmd);
        case Kind::Native:
            callNative(cmd);
            return true;
        case Kind::Start:
            return startMode(cmd);
        case Kind::Quit:
            quit_ = true;
            return true;
        }
        return true;
    }

    const CommandLine& options_;
    eng::Application& app_;
    Offscreen& screen_;
    Watchdog watchdog_;
    eng::TouchInput touches_;
    FrameStepper frames_;
    unsigned long long frameLimit_ = 0; // 0 = no limit
    bool quit_ = false;
    std::string error_;
};

} // namespace

struct HeadlessSession::State {
    explicit State(const CommandLine& o) : options(o) {}
    const CommandLine& options;
    bool sdlStarted = false;
    std::unique_ptr<Offscreen> screen;
    std::unique_ptr<HeadlessRun> run;
};

HeadlessSession::HeadlessSession(const CommandLine& options) : state_(std::make_unique<State>(options)) {}

HeadlessSession::~HeadlessSession() {
    if (!state_->sdlStarted) return;
    if (state_->run) {
        if (eng::Application* app = eng::Application::getInstance()) app->applicationWillTerminate();
    }
    state_->run.reset();
    state_->screen.reset();
    eng::AudioEngine::instance().close();
    eng::AudioEngine::instance().setRecordFile("");
    eng::setLogFile("");
    SDL_Quit();
}

std::string HeadlessSession::open() {
    const CommandLine& options = state_->options;
    // The real mixer on SDL's dummy driver: sounds go through the same code and are recorded. SDL's own
    // signal handlers would only queue a quit event that nothing reads here.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
    state_->sdlStarted = true;
    eng::AudioEngine::instance().open();
    state_->screen = std::make_unique<Offscreen>();
    if (!state_->screen->create(options.width, options.height)) {
        return "cannot create a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
               " off-screen frame: " + SDL_GetError();
    }
    eng::Director& d = eng::Director::instance();
    eng::View* view = eng::View::create("marovel");
    view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    d.setView(view);
    d.setRenderer(state_->screen->renderer.get());
    if (options.clock) eng::Clock::setFixedNow(*options.clock);
    eng::Application* app = createApplication(options.demo);
    if (!app->applicationDidFinishLaunching()) return "the application did not start";
    state_->run = std::make_unique<HeadlessRun>(options, *app, *state_->screen);
    return {};
}

bool HeadlessSession::execute(const ScriptCommand& cmd) { return state_->run && state_->run->execute(cmd); }

bool HeadlessSession::finished() const { return !state_->run || state_->run->finished(); }

int HeadlessSession::run(const std::vector<ScriptCommand>& script) { return state_->run ? state_->run->run(script) : 1; }

std::string HeadlessSession::error() const { return state_->run ? state_->run->error() : std::string(); }

unsigned long long HeadlessSession::frames() const { return state_->run ? state_->run->frames() : 0; }

int runHeadless(const CommandLine& options) {
    StopSignals signals;
    std::vector<ScriptCommand> script;
    if (!options.script.empty()) {
        ScriptParseResult parsed = loadScript(options.script);
        if (!parsed.ok()) {
            printErrorLine(parsed.error);
            return 2;
        }
        script = std::move(parsed.commands);
    }
    if (std::string problem = applySharedOptions(options); !problem.empty()) {
        printErrorLine("marovel: " + problem);
        return 2;
    }
    int code = 1;
    std::string error;
    {
        HeadlessSession session(options);
        if (std::string problem = session.open(); !problem.empty()) {
            error = "marovel: " + problem;
        } else {
            code = session.run(script);
            error = session.error();
            if (!options.dumpAtExit.empty() && !writeSceneDump(options.dumpAtExit) && error.empty()) {
                error = "marovel: --dump: cannot write \"" + options.dumpAtExit + "\"";
                code = 1;
            }
        }
        if (const int signal = StopSignals::received(); signal != 0 && error.empty()) {
            error = endBySignal(signal, session.frames());
            code = 128 + signal; // as the shell reports a death by that signal
        }
    }
    if (!error.empty()) printErrorLine(error);
    return code;
}

} // namespace marovel
