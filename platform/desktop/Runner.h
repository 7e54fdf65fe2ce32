#pragma once
// The two ways the desktop program runs the engine: a real window (real-time frame step) and the headless
// runner (fixed 1/60 s step on an off-screen surface, driven by a script). Both only call the application's
// entry points and Director::mainLoop; neither holds game logic.
#include <string>

#include "CommandLine.h"

namespace eng {
class Application;
}

namespace marovel {

/// Applies the options every run shares (seed, folders, language, logs, launch options). Returns the
/// problem as one line, or empty.
std::string applySharedOptions(const CommandLine& options);

/// Prints `line` on stderr as a run's one error line: cut at a sane length (on a character boundary), with
/// control characters shown as '?'.
void printErrorLine(const std::string& line);

/// The game's application when the game is linked in (its start hook) and `demo` is false, else the demo.
eng::Application* createApplication(bool demo);

/// Runs headless; returns the process exit code (0 = the script or the time ran out normally). Problems
/// are printed as one line on stderr.
int runHeadless(const CommandLine& options);

/// Runs in a window; returns the exit code. Without a display it prints one line naming the headless
/// command instead.
int runWindow(const CommandLine& options);

} // namespace marovel
