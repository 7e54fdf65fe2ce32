/*
 * Stores the callbacks the game registers and the launch options, each in a function-local static
 * built on first use, so registration works even from another file's static initialiser. Setters
 * replace what is stored, and the run functions look it up at call time. With nothing registered,
 * a hook run does nothing and a command run returns nullopt.
 */
#include "platform/PlatformHooks.h"

#include <map>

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
std::map<std::string, RunnerCommand>& runnerCommands() {
    static std::map<std::string, RunnerCommand> commands;
    return commands;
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

void setAutoplayHook(std::function<void()> hook) { autoplayHook() = std::move(hook); }

void runAutoplayHook() {
    if (launchOptions().autoplay && autoplayHook()) autoplayHook()();
}

void setRunnerCommand(const std::string& name, RunnerCommand command) {
    if (command) {
        runnerCommands()[name] = std::move(command);
    } else {
        // Storing an empty handler would leave the name findable, and calling it would throw
        // std::bad_function_call.
        runnerCommands().erase(name);
    }
}

std::optional<std::string> runRunnerCommand(const std::string& name, const std::vector<std::string>& args) {
    const auto found = runnerCommands().find(name);
    // nullopt keeps an undeclared command distinct from one that replied with an empty string.
    if (found == runnerCommands().end()) return std::nullopt;
    return found->second(args);
}

} // namespace eng
