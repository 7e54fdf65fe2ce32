// The desktop window: real-time frames, the mouse as finger 0, touch-screen fingers as multi-touch,
// Escape/Backspace as the phone's back key, minimise/restore as background/foreground.
#include <SDL.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "Runner.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/View.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "platform/TouchInput.h"
#include "render/Renderer.h"

namespace marovel {
namespace {

constexpr float kMaxStep = 0.25f; // a stall (debugger, drag of the window) must not jump the game ahead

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

class WindowRun {
public:
    WindowRun(SDL_Window* window, SDL_Renderer* sdl, eng::Application& app)
        : window_(window), sdl_(sdl), renderer_(sdl), app_(app) {
        fingers_.reserve(16);
    }

    eng::Renderer& renderer() { return renderer_; }

    /// Reads the drawable size (pixels, hi-DPI aware) into the renderer and the view.
    void updateOutputSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        if (w <= 0 || h <= 0) return;
        eng::Director& d = eng::Director::instance();
        if (eng::View* view = d.getView()) {
            view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
            renderer_.setViewport(w, h, view->getScaleX(), view->getScaleY());
        } else {
            renderer_.setViewport(w, h, 1, 1);
        }
    }

    int loop(std::optional<double> seconds) {
        const double start = eng::Clock::monotonic();
        double last = start;
        while (running_) {
            if (background_) SDL_WaitEventTimeout(nullptr, 100); // nothing to draw: do not spin
            for (SDL_Event e; SDL_PollEvent(&e);) handle(e);
            const double now = eng::Clock::monotonic();
            const float dt = static_cast<float>(std::min<double>(now - last, kMaxStep));
            last = now;
            eng::runAutoplayHook();
            eng::Director::instance().mainLoop(dt);
            if (!background_) SDL_RenderPresent(sdl_);
            if (eng::Director::instance().isEndRequested()) running_ = false;
            if (seconds && now - start >= *seconds) running_ = false;
        }
        return 0;
    }

private:
    /// Window coordinates (points, top-left) to design units (bottom-left).
    eng::Vec2 toDesign(float x, float y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float px = x * renderer_.getOutputWidth() / static_cast<float>(std::max(ww, 1));
        const float py = y * renderer_.getOutputHeight() / static_cast<float>(std::max(wh, 1));
        return toDesignFromPixels(px, py);
    }
    eng::Vec2 toDesignFromPixels(float px, float py) const {
        const eng::View* view = eng::Director::instance().getView();
        const float sx = view ? view->getScaleX() : 1, sy = view ? view->getScaleY() : 1;
        return {px / sx, (renderer_.getOutputHeight() - py) / sy};
    }

    /// Finger ids: 0 is the mouse; touch-screen fingers take the smallest free id from 1.
    int fingerId(SDL_FingerID finger, bool create) {
        for (const auto& [sdlId, id] : fingers_) {
            if (sdlId == finger) return id;
        }
        if (!create) return -1;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (const auto& f : fingers_) taken = taken || f.second == id;
            if (!taken) break;
        }
        fingers_.emplace_back(finger, id);
        return id;
    }
    void dropFinger(SDL_FingerID finger) {
        for (size_t i = 0; i < fingers_.size(); ++i) {
            if (fingers_[i].first == finger) {
                fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    void enterBackground() {
        if (background_) return;
        background_ = true;
        touches_.cancelAll(eng::Clock::monotonic());
        app_.applicationDidEnterBackground();
    }
    void enterForeground() {
        if (!background_) return;
        background_ = false;
        app_.applicationWillEnterForeground();
    }

    void backKey(bool pressed) {
        eng::EventKeyboard key(eng::KeyCode::Back, pressed);
        eng::Director::instance().getEventDispatcher().dispatchKeyboardEvent(&key);
        if (!pressed) eng::runBackKeyHook();
    }

    void handleWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: updateOutputSize(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
        default: break;
        }
    }

    void handle(const SDL_Event& e) {
        const double stamp = eng::Clock::monotonic();
        switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT: handleWindowEvent(e.window); break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touches_.down(0, toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), stamp);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            touches_.move(0, toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), stamp);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touches_.up(0, toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), stamp);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(e.tfinger, stamp); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k != SDLK_ESCAPE && k != SDLK_BACKSPACE && k != SDLK_AC_BACK) break;
            if (e.type == SDL_KEYDOWN && e.key.repeat) break;
            backKey(e.type == SDL_KEYDOWN);
            break;
        }
        default: break;
        }
    }

    void handleFinger(const SDL_TouchFingerEvent& f, double stamp) {
        if (f.touchId == SDL_MOUSE_TOUCHID) return; // SDL's touch copies of the mouse
        const eng::Vec2 at = toDesignFromPixels(f.x * renderer_.getOutputWidth(), f.y * renderer_.getOutputHeight());
        if (f.type == SDL_FINGERDOWN) {
            touches_.down(fingerId(f.fingerId, true), at, stamp);
            return;
        }
        const int id = fingerId(f.fingerId, false);
        if (id < 0) return;
        if (f.type == SDL_FINGERMOTION) {
            touches_.move(id, at, stamp);
        } else {
            touches_.up(id, at, stamp);
            dropFinger(f.fingerId);
        }
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    eng::Renderer renderer_;
    eng::Application& app_;
    eng::TouchInput touches_;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    bool running_ = true;
    bool background_ = false;
};

void printNoDisplay(const char* why) {
    fprintf(stderr,
            "marovel: no display (%s); to see the game without one run: build/bin/marovel --headless "
            "--script tests/e2e/show.script\n",
            why);
}

} // namespace

int runWindow(const CommandLine& options) {
    if (std::string problem = applySharedOptions(options); !problem.empty()) {
        fprintf(stderr, "marovel: %s\n", problem.c_str());
        return 2;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // no synthesized touches from the mouse
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // and no synthesized mouse from touches
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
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
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        fprintf(stderr, "marovel: cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    if (options.language.empty()) {
        if (std::string lang = systemLanguage(); !lang.empty()) eng::Director::instance().setLanguageCode(lang);
    }
    eng::AudioEngine::instance().open();
    int code = 1;
    {
        eng::Director& d = eng::Director::instance();
        eng::Application* app = createApplication(options.demo);
        WindowRun run(window, sdl, *app);
        eng::View* view = eng::View::create("marovel");
        d.setView(view);
        d.setRenderer(&run.renderer());
        run.updateOutputSize();
        if (!app->applicationDidFinishLaunching()) {
            fprintf(stderr, "marovel: the application did not start\n");
        } else {
            run.updateOutputSize(); // the game set its design resolution: recompute the scale
            code = run.loop(options.seconds);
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
