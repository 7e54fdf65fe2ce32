// marovel_devserver [--port N] [--config FILE] [--pictures DIR]: the game's service on 127.0.0.1 for local
// play; prints its address (for --service-url) and serves until SIGINT or SIGTERM.
#include "DevServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Returns the exit code for a bad command line, 2, which differs from the 1 of a failed start.
int usage(const std::string& problem) {
    std::fprintf(stderr, "marovel_devserver: %s (usage: marovel_devserver [--port N] [--config FILE] [--pictures DIR])\n",
                 problem.c_str());
    return 2;
}

bool parsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects text without digits, trailing characters as in "80x", and values outside the range;
    // strtol clamps an overflowing number to a limit of long, which the range test catches. 0
    // passes and asks for a free port. On false, port is unchanged.
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    options.config = "build/devserver/service.json";
    options.pictures = "build/devserver/pictures";
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Each flag takes a value, so a lone last argument is an error. "--help" is recognised
        // only in that position.
        if (i + 1 >= argc) return usage(flag == "--help" ? "the local game service" : "missing value after " + flag);
        const char* value = argv[++i];
        if (flag == "--port") {
            if (!parsePort(value, options.port)) return usage(std::string("not a port: ") + value);
        } else if (flag == "--config") {
            options.config = value;
        } else if (flag == "--pictures") {
            options.pictures = value;
        } else {
            return usage("unknown flag " + flag);
        }
    }
    // The signals are taken by sigwait below, not by the server's threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask, so it is set before the serving thread exists, and sigwait needs
    // the signals blocked. One that arrives during startup stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::Server server;
    std::string error;
    if (!server.start(options, error)) {
        std::fprintf(stderr, "marovel_devserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("devserver: serving %s on %s/?\n", options.config.c_str(), server.base().c_str());
    std::fflush(stdout);
    // serve() blocks, so it gets its own thread while this one waits for a signal.
    std::thread serving([&] { server.serve(); });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    // The thread uses server by reference, so it must end before main returns and destroys it.
    serving.join();
    std::printf("devserver: stopped by signal %d\n", signal);
    return 0;
}
