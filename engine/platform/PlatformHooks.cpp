/*
 * Keeps the process-wide launch options and the callbacks that connect platform and game. Each one
 * lives in a function-local static, built on first use, so it can be set even during another
 * file's static initialisation. Setting a hook replaces the previous one, and the run functions
 * test for an empty hook first because calling an empty std::function throws.
 */
#include "platform/PlatformHooks.h"

namespace eng {
namespace {
std::function<void()>& backKeyHook() {
    static std::function<void()> hook;
    return hook;
}
std::function<void()>& autoplayHook() {
    static std::function<void()> hook;
    return hook;
}
std::function<bool()>& networkBusyHook() {
    static std::function<bool()> hook;
    return hook;
}
StartModeHook& startModeHook() {
    static StartModeHook hook;
    return hook;
}
} // namespace

LaunchOptions& launchOptions() {
    static LaunchOptions options;
    return options;
}

void setBackKeyHook(std::function<void()> hook) { backKeyHook() = std::move(hook); }

void runBackKeyHook() {
    if (backKeyHook()) backKeyHook()();
}

void setNetworkBusyHook(std::function<bool()> hook) { networkBusyHook() = std::move(hook); }

bool isNetworkBusy() { return networkBusyHook() && networkBusyHook()(); }

void setAutoplayHook(std::function<void()> hook) { autoplayHook() = std::move(hook); }

void runAutoplayHook() {
    // Both conditions are read on each call, so changing the option or the hook takes effect at
    // the next one.
    if (launchOptions().autoplay && autoplayHook()) autoplayHook()();
}

void setStartModeHook(StartModeHook hook) { startModeHook() = std::move(hook); }

std::string runStartModeHook(const std::string& mode, int subMode) {
    if (!startModeHook()) return "this program has no modes to start (the game registers them)";
    return startModeHook()(mode, subMode);
}

} // namespace eng
