#pragma once
// The program's command line. The flags are a contract that tests and outside checks rely on: add, never
// rename.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace marovel {

/// The longest game time a run (--seconds) or a script's wait may ask for: a day.
constexpr double kMaxRunSeconds = 24 * 60 * 60;

struct CommandLine {
    bool headless = false;
    bool demo = false;              ///< run the built-in demo instead of the game
    int width = 540, height = 960;  ///< frame size in pixels (window: in points; hi-DPI scales it)
    std::optional<double> seconds;  ///< stop after this much game time (headless) / wall time (window)
    std::string script;
    std::optional<long> seed;       ///< seeds the shared random source for a reproducible run
    std::string dataDir;
    std::string resources;          ///< empty = build/Resources next to the binary
    std::string language;
    std::string serviceUrl;
    bool autoplay = false;
    std::string logFile;
    std::string audioLog;
    std::string audioTimes;
    double watchdogSeconds = 10;    ///< wall time without a new frame before the run is declared hung
    std::string javaLog;            ///< one JSON line per call to the Java side
    std::set<std::string> installed; ///< packages the Java side reports installed
    bool signInSucceeds = true;     ///< what a sign-in on the Java side reports (--signin ok|fail)
    std::optional<double> clock;    ///< the wall clock reads this epoch plus the game time
    std::optional<double> refresh;  ///< frames per second of game time (headless default 60; window: the display's)
    std::string record;             ///< window: the runner script the session is recorded into
    std::string dumpAtExit;         ///< the scene dump written after the last frame
};

/// The refresh rates a run accepts (--refresh), in frames per second.
constexpr double kMinRefresh = 10, kMaxRefresh = 1000;

struct CommandLineResult {
    CommandLine options;
    std::string error; ///< one line naming the bad flag; empty when good
    bool help = false; ///< --help was asked for
    bool ok() const { return error.empty(); }
};

/// A language tag as a device reports one ("en", "zh-CN"): 1 to 16 letters, digits and dashes. It goes into
/// file names and recordings, so no other byte passes.
bool isLanguageTag(const std::string& text);

/// Parses argv[1..]; checks values and the rule that a headless run needs --script or --seconds.
CommandLineResult parseCommandLine(const std::vector<std::string>& args);

/// The usage text printed for --help.
const char* usageText();

} // namespace marovel
