#pragma once
// The two ways the desktop program runs the engine: a real window (real-time frame step) and the headless
// runner (fixed 1/60 s step on an off-screen surface, driven by a script). Both only call the application's
// entry points and Director::mainLoop; neither holds game logic.
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Script.h"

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

/// SIGTERM and SIGINT end a run (headless or in a window) between frames, as quitting does, while one of
/// these lives. A second one, while the run winds down, ends the process at once (the handler resets itself).
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    /// The signal that asked the run to stop, or 0.
    static int received();

private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

/// What a run that a signal stopped adds to quitting: the player's records are saved, and one line says
/// so. Answers that line; the run's exit code is then 128 + `signal`, as a shell reports a death by it.
std::string endBySignal(int signal, unsigned long long frames);

/// The game's application when the game is linked in (its start hook) and `demo` is false, else the demo.
eng::Application* createApplication(bool demo);

/// Runs headless; returns the process exit code (0 = the script or the time ran out normally). Problems
/// are printed as one line on stderr.
int runHeadless(const CommandLine& options);

/// A headless run made of one command at a time (runHeadless, and the JVM test's driver between its calls
/// into the Java side's natives). Call applySharedOptions first.
class HeadlessSession {
public:
    explicit HeadlessSession(const CommandLine& options);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    /// Starts SDL, the off-screen frame and the application; the problem as one line, or empty.
    std::string open();
    /// Runs one script command; false when it failed (error() says why).
    bool execute(const ScriptCommand& cmd);
    /// The line naming the command that failed; empty when none did.
    std::string error() const;
    unsigned long long frames() const;
    /// The program asked to end, or --seconds ran out.
    bool finished() const;
    /// Runs a whole script (then frames until --seconds when there is no script); the exit code.
    int run(const std::vector<ScriptCommand>& script);

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Runs in a window; returns the exit code. Without a display it prints one line naming the headless
/// command instead.
int runWindow(const CommandLine& options);

} // namespace marovel
