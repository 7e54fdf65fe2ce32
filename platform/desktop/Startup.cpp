// What the window and the headless runner share before the first frame.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DemoApplication.h"
#include "Runner.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"

// Weak: null when the game is not linked in.
extern "C" void marovel_create_application(void) __attribute__((weak));

namespace marovel {
namespace {

/// build/Resources beside build/bin, where the asset build puts the content.
std::string defaultResourceRoot() {
    char* base = SDL_GetBasePath();
    if (!base) return "Resources";
    std::string root = std::string(base) + "../Resources";
    SDL_free(base);
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(root, ec);
    return ec ? root : canonical.string();
}

} // namespace

std::string applySharedOptions(const CommandLine& o) {
    if (o.seed) srand48(*o.seed);
    if (!o.logFile.empty() && !eng::setLogFile(o.logFile)) return "--log: cannot write \"" + o.logFile + "\"";
    if (!o.audioLog.empty() && !eng::AudioEngine::instance().setRecordFile(o.audioLog)) {
        return "--audio-log: cannot write \"" + o.audioLog + "\"";
    }
    if (!o.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (!std::filesystem::is_directory(o.dataDir)) return "--data-dir: cannot create \"" + o.dataDir + "\"";
        // The game joins file names straight onto the writable path.
        eng::Files::instance().setWritablePath(o.dataDir.back() == '/' ? o.dataDir : o.dataDir + "/");
    }
    const std::string resources = o.resources.empty() ? defaultResourceRoot() : o.resources;
    if (!o.resources.empty() && !std::filesystem::is_directory(resources)) {
        return "--resources: no folder \"" + resources + "\"";
    }
    eng::Files::instance().setResourceRoot(resources);
    if (!o.language.empty()) eng::Director::instance().setLanguageCode(o.language);
    eng::LaunchOptions& launch = eng::launchOptions();
    launch.serviceUrl = o.serviceUrl;
    launch.headless = o.headless;
    launch.autoplay = o.autoplay;
    return {};
}

eng::Application* createApplication(bool demo) {
    static std::unique_ptr<DemoApplication> demoApp;
    if (!demo && marovel_create_application) {
        marovel_create_application();
        if (eng::Application* app = eng::Application::getInstance()) return app;
        eng::log("marovel_create_application() made no application; running the demo");
    }
    demoApp = std::make_unique<DemoApplication>();
    return demoApp.get();
}

} // namespace marovel
