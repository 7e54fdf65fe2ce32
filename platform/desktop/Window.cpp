// The desktop window: real-time frames, the mouse as finger 0, touch-screen fingers as multi-touch,
// Escape/Backspace as the phone's back key, minimise/restore as background/foreground.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "DesktopInput.h"
#include "Runner.h"
#include "audio/AudioEngine.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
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
        : window_(window), sdl_(sdl), renderer_(sdl), input_(app) {}

    eng::Renderer& renderer() { return renderer_; }

    /// Reads the drawable size (pixels, hi-DPI aware) into the renderer, the view and the input mapping.
    void updateOutputSize() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_GetWindowSize(window_, &ww, &wh);
        if (w <= 0 || h <= 0) return;
        input_.setSizes(ww, wh, w, h);
        eng::View* view = eng::Director::instance().getView();
        if (view) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        renderer_.setViewport(w, h, view ? view->getScaleX() : 1, view ? view->getScaleY() : 1);
    }

    int loop(std::optional<double> seconds) {
        const double start = eng::Clock::monotonic();
        double last = start;
        for (bool running = true; running;) {
            if (input_.isInBackground()) SDL_WaitEventTimeout(nullptr, 100); // nothing to draw: do not spin
            for (SDL_Event e; SDL_PollEvent(&e);) {
                const DesktopInput::Result r = input_.handle(e, eng::Clock::monotonic());
                if (r == DesktopInput::Result::Quit) running = false;
                if (r == DesktopInput::Result::Resized) updateOutputSize();
            }
            const double now = eng::Clock::monotonic();
            const float dt = static_cast<float>(std::min<double>(now - last, kMaxStep));
            last = now;
            eng::runAutoplayHook();
            eng::Director::instance().mainLoop(dt);
            if (!input_.isInBackground()) SDL_RenderPresent(sdl_);
            if (eng::Director::instance().isEndRequested()) running = false;
            if (seconds && now - start >= *seconds) running = false;
        }
        return 0;
    }

private:
    SDL_Window* window_;
    SDL_Renderer* sdl_;
    eng::Renderer renderer_;
    DesktopInput input_;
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
        printErrorLine("marovel: " + problem);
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
    if (SDL_RendererInfo info; SDL_GetRendererInfo(sdl, &info) == 0) eng::log("Window: renderer \"%s\"", info.name);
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
            app->applicationWillTerminate();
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
