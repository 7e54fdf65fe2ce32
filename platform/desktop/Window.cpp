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
        long long frames = 0;
        for (bool running = true; running; ++frames) {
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
        // The frame rate the window held, the figure that tells whether this machine's renderer keeps up.
        const double elapsed = eng::Clock::monotonic() - start;
        eng::log("Window: %lld frames in %.1f s (%.1f fps)", frames, elapsed, elapsed > 0 ? frames / elapsed : 0.0);
        return 0;
    }

private:
    SDL_Window* window_;
    SDL_Renderer* sdl_;
    eng::Renderer renderer_;
    DesktopInput input_;
};

/// True when the current GL context draws on the CPU (Mesa's llvmpipe or softpipe): such a GL renderer is
/// several times slower than SDL's own software renderer at a phone's frame size.
bool glRasterizesOnCpu() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return SDL_strstr(text, "llvmpipe") || SDL_strstr(text, "softpipe") || SDL_strstr(text, "Software Rasterizer");
}

/// Software renderer, drawing straight into the window's own surface. SDL would otherwise carry that
/// surface to the screen through a GL texture, which on a machine without a GPU costs more than the frame.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // a user's environment setting still wins
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

/// The GPU renderer where there is a GPU; otherwise (none, a CPU rasterizer behind GL, or
/// SDL_RENDER_DRIVER=software) SDL's software renderer.
SDL_Renderer* createRenderer(SDL_Window* window) {
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (forced && SDL_strcasecmp(forced, "software") == 0) return createSoftwareRenderer(window);
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (sdl && SDL_GetRendererInfo(sdl, &info) == 0 && SDL_strncmp(info.name, "opengl", 6) == 0 &&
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
    SDL_Renderer* sdl = createRenderer(window);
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
