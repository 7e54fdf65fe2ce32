#pragma once
// The game's commands for the headless runner's script, declared once at start-up: "start MODE SUB" opens a
// mode as the selection does, "waitnet" says whether network requests are running or undelivered, and
// "autoplay" hands the bots the miss count of "autoplay miss N".
class RunnerCommands {
public:
    /// Declares the three commands (eng::setRunnerCommand); a second call declares them again.
    static void install();
};
