#pragma once
// The headless runner's script: one command a line, '#' starts a comment, coordinates in design units.
#include <optional>
#include <string>
#include <vector>

namespace marovel {

struct ScriptCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Key, Press, Release, Cancel, Background, Foreground, Screenshot, Dump, Autoplay, Start, Native, WaitNet, Quit };
    /// The Java side's four callbacks (`native key N`, `native ads FLAG RESULT`, `native signin FLAG`,
    /// `native push TYPE TEXT`).
    enum class Native { Key, Ads, SignIn, Push };
    Kind kind = Kind::Quit;
    int line = 0;         ///< 1-based line in the script file
    double seconds = 0;   ///< wait; waitnet: the most wall seconds
    int id = 0;           ///< down / move / up: finger id (>= 0)
    float x = 0, y = 0;   ///< tap / down / move / up
    std::string file;     ///< screenshot / dump
    bool on = false;      ///< autoplay
    char key = 0;         ///< key / press / release: 0 for back, else the character key ('a'..'z', '0'..'9', ' ' for space)
    int missAfter = -1;   ///< autoplay miss [N]: hits before the player lets a target pass; -1 = never
    std::string mode;     ///< start: the mode's name or number
    int subMode = 0;      ///< start: the sub-mode (0 when not given)
    Native native = Native::Key;
    int values[2] = {0, 0}; ///< native: the whole-number arguments
    std::string text;     ///< native push: the message (the rest of the line)
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    std::string error; ///< "NAME:LINE: problem" on the first bad line; empty when the script is good
    bool ok() const { return error.empty(); }
};

/// Parses script text; `name` is used in error messages (the file name as given).
ScriptParseResult parseScript(const std::string& text, const std::string& name);

/// Reads and parses a script file; a file that cannot be read is an error naming it.
ScriptParseResult loadScript(const std::string& path);

} // namespace marovel
