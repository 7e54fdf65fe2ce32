/*
 * Parses the runner's script text into a list of ScriptCommand values, or one error with file name
 * and line. loadScript reads the file and hands its text to parseScript, which strips comments,
 * splits each line into words and finds the command in kSyntax. Most commands then go through
 * readArguments, driven by the letters in their table entry; native, start and autoplay miss have
 * their own readers because their word counts vary. The readers fill the command passed to them
 * and return the problem as text, where empty means success. Nothing is executed here.
 */
#include "Script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommandLine.h"

namespace marovel {
namespace {

using Kind = ScriptCommand::Kind;

struct Syntax {
    const char* name;
    Kind kind;
    const char* args; // one letter per argument: n = number, i = finger id, f = file, a = on|off|miss [N], k = back, space, a letter or a digit, m = start's MODE [SUB]
};

// The empty args of "native" are not used for checking, since parseScript sends it to readNative;
// the "m" of "start" likewise only marks a command that readStart handles.
constexpr Syntax kSyntax[] = {
    {"wait", Kind::Wait, "n"},          {"tap", Kind::Tap, "nn"},          {"down", Kind::Down, "inn"},
    {"move", Kind::Move, "inn"},        {"up", Kind::Up, "inn"},           {"key", Kind::Key, "k"},
    {"background", Kind::Background, ""}, {"foreground", Kind::Foreground, ""}, {"screenshot", Kind::Screenshot, "f"},
    {"dump", Kind::Dump, "f"},          {"autoplay", Kind::Autoplay, "a"}, {"start", Kind::Start, "m"},
    {"quit", Kind::Quit, ""},           {"native", Kind::Native, ""},      {"waitnet", Kind::WaitNet, "n"},
    {"press", Kind::Press, "k"},        {"release", Kind::Release, "k"},   {"cancel", Kind::Cancel, ""},
};

// Runs parallel to kSyntax: the index found there picks the usage line here, so an entry added or
// moved in one table must be added or moved in the other.
constexpr const char* kUsage[] = {
    "wait S", "tap X Y", "down ID X Y", "move ID X Y", "up ID X Y", "key back|space|LETTER|DIGIT", "background", "foreground",
    "screenshot FILE", "dump FILE", "autoplay on|off|miss [N]", "start MODE [SUB]", "quit",
    "native key N | native ads FLAG RESULT | native signin FLAG | native push TYPE TEXT", "waitnet S",
    "press back|space|LETTER|DIGIT", "release back|space|LETTER|DIGIT", "cancel",
};

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole word must be used up, so "12px" fails while "1e3" passes. Infinity and NaN are
// refused, including overflow such as 1e999, which strtod returns as infinity.
std::optional<double> parseNumber(const std::string& word) {
    const char* begin = word.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Four digits at most keep atoi clear of overflow. Signs are refused, so "-1" and "+5" fail, while
// "0007" gives 7.
std::optional<int> parseId(const std::string& word) {
    if (word.empty() || word.size() > 4) return std::nullopt;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return std::atoi(word.c_str());
}

/// "autoplay miss [N]": the perfect player, who lets a target pass after N hits (default 30).
std::string readAutoplayMiss(const std::vector<std::string>& words, const std::string& usage, ScriptCommand& cmd) {
    constexpr int kDefaultHits = 30;
    if (words.size() > 3) return "extra argument \"" + words[3] + "\" " + usage;
    // Miss mode also switches autoplay on: "autoplay miss 5" gives on = true and missAfter = 5,
    // while plain "autoplay on" leaves missAfter at -1.
    cmd.on = true;
    cmd.missAfter = kDefaultHits;
    if (words.size() == 3) {
        std::optional<int> hits = parseId(words[2]);
        if (!hits) return "bad hit count \"" + words[2] + "\" (a whole number from 0 to 9999)";
        cmd.missAfter = *hits;
    }
    return {};
}

std::optional<int> parseInt(const std::string& word) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    // Where long is 64 bits, 3000000000 converts without ERANGE, so the int limits are tested as
    // well. Unlike parseId, this accepts a sign.
    if (word.empty() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

/// "native ...": the Java side's callbacks; a push message is the rest of the line after its type.
std::string readNative(const std::vector<std::string>& words, const std::string& rawLine, const std::string& usage,
                       ScriptCommand& cmd) {
    struct Form {
        const char* name;
        ScriptCommand::Native native;
        // How many whole numbers follow the callback's name; it must not exceed the two slots of
        // ScriptCommand::values.
        size_t numbers;
    };
    constexpr Form kForms[] = {{"key", ScriptCommand::Native::Key, 1}, {"ads", ScriptCommand::Native::Ads, 2},
                               {"signin", ScriptCommand::Native::SignIn, 1}, {"push", ScriptCommand::Native::Push, 1}};
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if (words.size() >= 2 && words[1] == f.name) form = &f;
    }
    if (!form) return (words.size() < 2 ? std::string("missing callback ") : "unknown callback \"" + words[1] + "\" ") + usage;
    cmd.native = form->native;
    const bool push = form->native == ScriptCommand::Native::Push;
    // Two words are the command and callback names. A push needs one more than its number, so
    // "native push 3 Hi" has exactly the 2 + 1 + 1 = 4 words required.
    if (words.size() < 2 + form->numbers + (push ? 1 : 0)) return "missing argument for \"native " + words[1] + "\" " + usage;
    // A push is exempt because its message may hold many words.
    if (!push && words.size() > 2 + form->numbers) return "extra argument \"" + words[2 + form->numbers] + "\" " + usage;
    for (size_t i = 0; i < form->numbers; ++i) {
        std::optional<int> v = parseInt(words[2 + i]);
        if (!v) return "not a whole number: \"" + words[2 + i] + "\" " + usage;
        cmd.values[i] = *v;
    }
    if (push) {
        // The message keeps its own spacing: everything after the type word and one separator.
        size_t at = rawLine.find(words[2], rawLine.find(words[1]) + words[1].size()) + words[2].size();
        // Skips the whole run of blanks after the type, so "native push 7   Hi  all" gives "Hi
        // all" with its inner spacing intact. The word count above guarantees that a message
        // exists; without it this would be npos and substr would throw.
        at = rawLine.find_first_not_of(" \t", at);
        cmd.text = rawLine.substr(at);
        // The carriage return is trimmed too, because loadScript reads in binary and CRLF files
        // keep it at the end of the line.
        cmd.text.erase(cmd.text.find_last_not_of(" \t\r") + 1);
    }
    return {};
}

/// "start MODE [SUB]": the mode by name or number, the sub-mode 0 when not given.
std::string readStart(const std::vector<std::string>& words, const std::string& usage, ScriptCommand& cmd) {
    if (words.size() < 2) return "missing argument for \"start\" " + usage;
    if (words.size() > 3) return "extra argument \"" + words[3] + "\" " + usage;
    // Any word is accepted as a mode at this point; the name is not checked while parsing.
    cmd.mode = words[1];
    if (words.size() == 3) {
        std::optional<int> sub = parseId(words[2]);
        if (!sub) return "bad sub-mode \"" + words[2] + "\" (a whole number from 0 to 9999)";
        cmd.subMode = *sub;
    }
    return {};
}

/// Fills `cmd` from the words after the command name; returns the problem, or empty.
std::string readArguments(const Syntax& syntax, size_t usageIndex, const std::vector<std::string>& words,
                          ScriptCommand& cmd) {
    const size_t expected = std::char_traits<char>::length(syntax.args);
    const std::string usage = std::string("(usage: ") + kUsage[usageIndex] + ")";
    // Must come before the count checks: the "a" entry expects exactly one argument, and "autoplay
    // miss 5" has two.
    if (syntax.kind == Kind::Autoplay && words.size() >= 2 && words[1] == "miss") return readAutoplayMiss(words, usage, cmd);
    if (syntax.kind == Kind::Start) return readStart(words, usage, cmd);
    // The caller passes at least the command word, so the subtraction cannot wrap around.
    if (words.size() - 1 < expected) return std::string("missing argument for \"") + syntax.name + "\" " + usage;
    if (words.size() - 1 > expected) return std::string("extra argument \"") + words[expected + 1] + "\" " + usage;
    std::vector<float> coords;
    for (size_t i = 0; i < expected; ++i) {
        const std::string& w = words[i + 1];
        switch (syntax.args[i]) {
        case 'n': {
            std::optional<double> v = parseNumber(w);
            if (!v) return "not a number: \"" + w + "\" " + usage;
            if (syntax.kind == Kind::Wait || syntax.kind == Kind::WaitNet) {
                if (*v < 0) return "negative wait \"" + w + "\"";
                if (*v > kMaxRunSeconds) return "wait beyond a day of game time \"" + w + "\" (at most 86400)";
                cmd.seconds = *v;
            } else {
                // Coordinates are collected and assigned after the loop, so the same 'n' works
                // with or without a finger id before it: "down 1 200 300" sets id 1, then x 200
                // and y 300.
                coords.push_back(static_cast<float>(*v));
            }
            break;
        }
        case 'i': {
            std::optional<int> id = parseId(w);
            if (!id) return "bad finger id \"" + w + "\" (a whole number from 0 to 9999)";
            cmd.id = *id;
            break;
        }
        case 'f': cmd.file = w; break;
        case 'a':
            if (w != "on" && w != "off") return "autoplay takes on, off or miss, not \"" + w + "\"";
            cmd.on = w == "on";
            break;
        // "back" passes every branch without an assignment and leaves cmd.key at its default 0,
        // which stands for back. Upper-case letters are refused.
        case 'k':
            if (w == "space") {
                cmd.key = ' ';
            } else if (w.size() == 1 && (std::islower(static_cast<unsigned char>(w[0])) || std::isdigit(static_cast<unsigned char>(w[0])))) {
                cmd.key = w[0];
            } else if (w != "back") {
                return "unknown key \"" + w + "\" (back, space, a to z or 0 to 9)";
            }
            break;
        }
    }
    if (coords.size() == 2) {
        cmd.x = coords[0];
        cmd.y = coords[1];
    }
    return {};
}

} // namespace

ScriptParseResult parseScript(const std::string& text, const std::string& name) {
    ScriptParseResult result;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    // Counts blank and comment lines too, so the number in an error matches what an editor shows.
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Cuts at the first '#' wherever it stands, even inside a push message: "native push 1
        // Room #5" sends "Room".
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        const std::string prefix = name + ":" + std::to_string(lineNumber) + ": ";
        size_t index = 0;
        while (index < std::size(kSyntax) && words[0] != kSyntax[index].name) ++index;
        if (index == std::size(kSyntax)) {
            result.error = prefix + "unknown command \"" + words[0] + "\"";
            // Commands already parsed are dropped, so a caller gets the whole script or none of
            // it, not a part up to the bad line.
            result.commands.clear();
            return result;
        }
        ScriptCommand cmd;
        cmd.kind = kSyntax[index].kind;
        cmd.line = lineNumber;
        const std::string problem = cmd.kind == Kind::Native
                                        ? readNative(words, line, std::string("(usage: ") + kUsage[index] + ")", cmd)
                                        : readArguments(kSyntax[index], index, words, cmd);
        if (!problem.empty()) {
            result.error = prefix + problem;
            result.commands.clear();
            return result;
        }
        result.commands.push_back(std::move(cmd));
    }
    return result;
}

ScriptParseResult loadScript(const std::string& path) {
    ScriptParseResult result;
    std::error_code ignored;
    // On some systems a folder opens like a file and fails only when read, so it gets its own
    // message. The error_code overload does not throw; a path that does not exist returns false
    // and is reported by the read below.
    if (std::filesystem::is_directory(path, ignored)) {
        result.error = path + ": is a folder, not a script";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Copying an empty file sets the fail bit on the output stream, not on `in`, so an empty
    // script is valid and yields no commands.
    if (!in || in.bad()) {
        result.error = path + ": cannot read the script";
        return result;
    }
    return parseScript(text.str(), path);
}

} // namespace marovel
