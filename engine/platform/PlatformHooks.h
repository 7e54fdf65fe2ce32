#pragma once
// What the platform hands the game beyond the application entry points: the launch options of the runner
// and the hooks the game registers for the back key, for unattended play and for the runner's commands.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

/// Options given on the command line that the game may read (defaults when the platform sets none).
struct LaunchOptions {
    std::string serviceUrl;  ///< base URL of the maker's service; empty = the game's built-in one
    bool headless = false;   ///< running off-screen with a fixed frame step
    bool autoplay = false;   ///< whether the autoplay hook runs each frame
};

/// The process-wide launch options (the platform fills them before launching the application).
LaunchOptions& launchOptions();

/// Called when the back key is released, after the key event went through the dispatcher. Empty = none.
void setBackKeyHook(std::function<void()> hook);
/// Runs the back-key hook if one is registered.
void runBackKeyHook();

/// Called once per frame, before the frame runs, while autoplay is on. Empty = none.
void setAutoplayHook(std::function<void()> hook);
/// Runs the autoplay hook when autoplay is on and a hook is registered.
void runAutoplayHook();

/// A command of the runner's script that the program running in it declares: it gets the arguments as the
/// runner read them and answers a reply, whose meaning the command states.
using RunnerCommand = std::function<std::string(const std::vector<std::string>& args)>;
/// Declares command `name`, in place of an earlier one of that name; an empty handler withdraws it.
void setRunnerCommand(const std::string& name, RunnerCommand command);
/// The reply of command `name` to `args`; nullopt when the program declares no such command.
std::optional<std::string> runRunnerCommand(const std::string& name, const std::vector<std::string>& args = {});

} // namespace eng
