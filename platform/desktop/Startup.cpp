// What the window and the headless runner share before the first frame.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "DemoApplication.h"
#include "Runner.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "math/Random.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "storage/KeyValueStore.h"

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

/// Empty when a file can be created in `dir`; otherwise the reason. Tried for real: permission bits do not
/// tell (root ignores them; a read-only mount or a full quota does not show in them).
std::string writeProblem(const std::string& dir) {
    const std::string probe = dir + "/.marovel-write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

volatile sig_atomic_t g_stopSignal = 0;

extern "C" void noteStopSignal(int signal) { g_stopSignal = signal; }

} // namespace

struct StopSignals::Previous {
    struct sigaction term {};
    struct sigaction interrupt {};
};

StopSignals::StopSignals() : previous_(std::make_unique<Previous>()) {
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previous_->term);
    sigaction(SIGINT, &action, &previous_->interrupt);
}

StopSignals::~StopSignals() {
    sigaction(SIGTERM, &previous_->term, nullptr);
    sigaction(SIGINT, &previous_->interrupt, nullptr);
}

int StopSignals::received() { return g_stopSignal; }

std::string endBySignal(int signal, unsigned long long frames) {
    const bool saved = eng::KeyValueStore::instance().flush();
    return "marovel: stopped by signal " + std::to_string(signal) + " (" + strsignal(signal) + ") after frame " +
           std::to_string(frames) + (saved ? "" : "; the store could not be saved");
}

void printErrorLine(const std::string& line) {
    constexpr size_t kMaxBytes = 300;
    std::string shown = line.substr(0, kMaxBytes);
    if (line.size() > kMaxBytes) {
        // Cut on a character boundary: drop a partial UTF-8 sequence at the end.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
        shown += "...";
    }
    // Bytes from a script or a flag must not move the terminal's cursor or end the line early.
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    fflush(stdout);
    fprintf(stderr, "%s\n", shown.c_str());
    fflush(stderr);
}

std::string applySharedOptions(const CommandLine& o) {
    if (o.seed) eng::Random::shared().reseed(static_cast<uint64_t>(*o.seed));
    if (!o.logFile.empty() && !eng::setLogFile(o.logFile)) return "--log: cannot write \"" + o.logFile + "\"";
    if (!o.audioLog.empty() && !eng::AudioEngine::instance().setRecordFile(o.audioLog)) {
        return "--audio-log: cannot write \"" + o.audioLog + "\"";
    }
    if (!o.audioTimes.empty() && !eng::AudioEngine::instance().setTimesFile(o.audioTimes)) {
        return "--audio-times: cannot write \"" + o.audioTimes + "\"";
    }
    if (!o.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (!std::filesystem::is_directory(o.dataDir)) return "--data-dir: cannot create \"" + o.dataDir + "\"";
        if (std::string why = writeProblem(o.dataDir); !why.empty()) {
            return "--data-dir: cannot write in \"" + o.dataDir + "\": " + why;
        }
        // Absolute, so that a path kept for later (the cached ad picture) means the same file whatever the
        // working folder is then; the game joins file names straight onto it.
        const std::string dir = std::filesystem::absolute(o.dataDir, ec).lexically_normal().string();
        if (ec) return "--data-dir: cannot resolve \"" + o.dataDir + "\": " + ec.message();
        eng::Files::instance().setWritablePath(dir.back() == '/' ? dir : dir + "/");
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
