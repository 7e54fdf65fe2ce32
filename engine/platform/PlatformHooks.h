#pragma once
// What the platform hands the game beyond the application entry points: the launch options of the runner
// and the hooks the game registers for the back key and for unattended play.
#include <functional>
#include <string>

namespace eng {

/// Options given on the command line that the game may read (defaults when the platform sets none).
struct LaunchOptions {
    std::string serviceUrl;  ///< base URL of the maker's service; empty = the game's built-in one
    bool headless = false;   ///< running off-screen with a fixed frame step
    bool autoplay = false;   ///< whether the autoplay hook runs each frame
    int autoplayMissAfter = -1; ///< the autoplay player stops hitting after this many hits (-1: never)
};

/// The process-wide launch options (the platform fills them before launching the application).
LaunchOptions& launchOptions();

/// Called when the back key is released, after the key event went through the dispatcher. Empty = none.
void setBackKeyHook(std::function<void()> hook);
/// Runs the back-key hook if one is registered.
void runBackKeyHook();

/// Answers whether the game has network requests running or undelivered (the runner's `waitnet`). Empty = none.
void setNetworkBusyHook(std::function<bool()> hook);
/// The hook's answer; false without one.
bool isNetworkBusy();

/// Called once per frame, before the frame runs, while autoplay is on. Empty = none.
void setAutoplayHook(std::function<void()> hook);
/// Runs the autoplay hook when autoplay is on and a hook is registered.
void runAutoplayHook();

/// Opens a mode the way the mode selection does, for the runner's "start MODE SUB" line: `mode` is a name
/// or a number as the game knows them. The hook answers empty when the mode started, else the reason.
using StartModeHook = std::function<std::string(const std::string& mode, int subMode)>;
void setStartModeHook(StartModeHook hook);
/// Runs the start-mode hook; without one, answers that nothing can start modes.
std::string runStartModeHook(const std::string& mode, int subMode);

} // namespace eng
