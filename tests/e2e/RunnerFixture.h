#pragma once
// The fixture of end-to-end tests: runs the real program headless in a folder of the test's own, with
// scripts, and reads back its JSON dumps and its store; finds its way to a mode as a player does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"
#include "game/GameMode.h"

namespace marovel::test {

namespace fs = std::filesystem;


struct RunResult {
    int exitCode = -1;
    std::string err;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// `text` as the store file writes it inside an attribute.
inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

/// The integer stored under `key` in a store file's text; nullopt when absent.
inline std::optional<long> storedInteger(const std::string& store, const std::string& key) {
    const std::string head = "key=\"" + xmlEscaped(key) + "\" value=\"";
    const size_t at = store.find(head);
    if (at == std::string::npos) return std::nullopt;
    return std::strtol(store.c_str() + at + head.size(), nullptr, 10);
}

/// Every node below `node` (itself included) whose type is `type`, depth first.
inline void findAll(const Json& node, const std::string& type, std::vector<const Json*>& out) {
    if (node["type"].string == type) out.push_back(&node);
    for (const Json& child : node["children"].array) findAll(child, type, out);
}

inline const Json* findFirst(const Json& node, const std::string& type) {
    std::vector<const Json*> found;
    findAll(node, type, found);
    return found.empty() ? nullptr : found.front();
}

/// The texts of every shown label below `node` (hidden ones, such as a notice not raised, left out).
inline void collectVisibleTexts(const Json& node, std::vector<std::string>& out) {
    if (node.has("text") && node["visible"].boolean) out.push_back(node["text"].string);
    for (const Json& child : node["children"].array) collectVisibleTexts(child, out);
}

/// The texts of every label below `node`.
inline void collectTexts(const Json& node, std::vector<std::string>& out) {
    if (node.has("text")) out.push_back(node["text"].string);
    for (const Json& child : node["children"].array) collectTexts(child, out);
}

struct Point {
    double x, y;
};

/// The centre of a dumped node's world box.
inline Point centreOfBox(const Json& node) {
    const auto& b = node["bbox"].array;
    return {b[0].number + b[2].number / 2, b[1].number + b[3].number / 2};
}

/// Where button `index` of the sub-mode menu of `mode` lies in a dump, if the menu is there.
inline std::optional<Point> subModeButtonIn(const Json& node, int mode, int index) {
    if (node["type"].string == "CircularMenu" && node["tag"].number == mode + 200) {
        for (const Json& button : node["children"].array)
            if (button["tag"].number == index) return centreOfBox(button);
        return std::nullopt;
    }
    for (const Json& child : node["children"].array)
        if (auto found = subModeButtonIn(child, mode, index)) return found;
    return std::nullopt;
}

/// The first node below `node` (itself included) for which `match` holds, depth first.
template <class Match>
const Json* findWhere(const Json& node, Match match) {
    if (match(node)) return &node;
    for (const Json& child : node["children"].array)
        if (const Json* found = findWhere(child, match)) return found;
    return nullptr;
}

inline std::optional<Point> centreOf(const Json* node) {
    return node ? std::optional<Point>(centreOfBox(*node)) : std::nullopt;
}

/// The home screen's start button in a dump: the first item of its menu.
inline std::optional<Point> startButtonIn(const Json& scene) {
    const Json* home = findFirst(scene, "HomeLayer");
    const Json* menu = home ? findFirst(*home, "Menu") : nullptr;
    return menu && !(*menu)["children"].array.empty() ? centreOf(&(*menu)["children"].array.front()) : std::nullopt;
}

/// The selection screen's NEXT bar button in a dump.
inline std::optional<Point> nextPageButtonIn(const Json& scene) {
    return centreOf(findWhere(scene, [](const Json& node) {
        if (node["type"].string != "MenuItemSprite" || !node["visible"].boolean) return false;
        for (const Json& child : node["children"].array)
            if (child["text"].string == "NEXT") return true;
        return false;
    }));
}

/// The shown selection cell of `mode` in a dump (the cell carries the mode as its tag).
inline std::optional<Point> cellIn(const Json& scene, int mode) {
    return centreOf(findWhere(scene, [mode](const Json& node) {
        return node["type"].string == "MenuItemSprite" && node["tag"].number == mode && node["visible"].boolean;
    }));
}

/// The visible texts of a dumped node, and whether one of them is `text`.
struct ShownTexts {
    std::vector<std::string> texts;
    bool has(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    /// Every text quoted, for failure messages.
    std::string all() const {
        std::string out;
        for (const std::string& t : texts) out += "\"" + t + "\" ";
        return out;
    }
};

/// A test's own folder with the program's data folder in it, and the runs of the program that a test and
/// its helpers make there.
class RunFolder {
protected:
    void makeFolder(const std::string& name) {
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    fs::path file(const std::string& name) const { return dir_ / name; }

    /// Runs `script` headless on a small frame (the same 768-unit layout, a quarter of the pixels; a --size
    /// in `flags` wins) with `flags` and the folder's data folder; answers the exit code (stderr in
    /// stderr.txt).
    int runScript(const std::string& script, const std::string& flags) {
        return runIn(script, flags, "270x480", "script.txt", "data");
    }
    Json readJsonFile(const std::string& name) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader().parse(readFile(dir_ / name), json, error)) << name << ": " << error;
        return json;
    }
    std::string errors() const { return readFile(dir_ / "stderr.txt"); }

    /// The tap line on the home screen's start button, found in a dump of the home screen (run with
    /// `flags`), which lies laid out under the splash from the first frame. Nullopt, with the failure
    /// reported, when the home screen shows none.
    std::optional<std::string> startTap(const std::string& flags = "") {
        const std::optional<Json> home = probe("wait 0.1\n", flags);
        const std::optional<Point> start = home ? startButtonIn(*home) : std::nullopt;
        if (!start) return missing("start button", "the launch");
        return tapLine(*start);
    }

    /// The script that leaves the splash and taps START, as a player does.
    std::optional<std::string> toSelection(const std::string& flags = "") {
        const std::optional<std::string> start = startTap(flags);
        if (!start) return std::nullopt;
        return "wait 4\n" + *start + "wait 1\n"; // the splash swallows taps for 3.5 s
    }

    /// The script that opens mode `name` (sub-mode `sub`, -1 for a mode without a sub-mode menu) from the
    /// launch as a player does: past the splash, START, the next page if the mode's cell is not on the
    /// first, its cell and its sub-mode button, each found in a dump of the screen it is on. It ends with
    /// the tap that starts the mode. Nullopt, with the failure reported, when one of them is missing.
    std::optional<std::string> openMode(const std::string& name, int sub, const std::string& flags = "") {
        const std::optional<std::string> selection = toSelection(flags);
        return selection ? chooseMode(*selection, name, sub, flags) : std::nullopt;
    }

    /// `selection`, a script that ends on the first selection page, followed by the taps that start mode
    /// `name` / `sub` from there (see openMode).
    std::optional<std::string> chooseMode(const std::string& selection, const std::string& name, int sub,
                                          const std::string& flags = "") {
        const int mode = modeNamed(name);
        if (mode < 0) {
            ADD_FAILURE() << "the catalogue has no mode named " << name;
            return std::nullopt;
        }
        std::optional<std::string> script = selection;
        std::optional<Json> page = probe(*script, flags);
        if (!page) return std::nullopt;
        std::optional<Point> cell = cellIn(*page, mode);
        if (!cell) {
            const std::optional<Point> next = nextPageButtonIn(*page);
            if (!next) return missing("the NEXT button", *script);
            *script += tapLine(*next) + "wait 1\n";
            page = probe(*script, flags);
            if (!page) return std::nullopt;
            cell = cellIn(*page, mode);
        }
        if (!cell) return missing("the cell of " + name, *script);
        *script += tapLine(*cell);
        if (sub < 0) return script;
        *script += "wait 1\n";
        const std::optional<Json> menu = probe(*script, flags);
        const std::optional<Point> button = menu ? subModeButtonIn(*menu, mode, sub) : std::nullopt;
        if (!button) return missing("sub-mode button " + std::to_string(sub) + " of " + name, *script);
        return *script + tapLine(*button);
    }

    /// The best stored under the key of `mode` / `sub` in the data folder's store; nullopt when none is.
    std::optional<long> storedBest(int mode, int sub) const {
        const std::string key = bestScoreKey(static_cast<GameMode>(mode), sub);
        return storedInteger(readFile(dir_ / "data" / "UserDefault.xml"), key);
    }

    /// The result screen of a finished run in `dump`, checked to announce a new best that is stored under
    /// the key of `mode` / `sub`: its visible texts and the stored best. Nullopt, with the failure reported,
    /// otherwise.
    std::optional<std::pair<ShownTexts, long>> newBestOnResult(const Json& dump, int mode, int sub) {
        const Json* over = findFirst(dump["scene"], "GameOver");
        if (!over) {
            ADD_FAILURE() << "no result screen";
            return std::nullopt;
        }
        ShownTexts shown;
        collectVisibleTexts(*over, shown.texts);
        EXPECT_TRUE(shown.has("NEW BEST")) << shown.all();
        const std::optional<long> best = storedBest(mode, sub);
        if (!best) {
            ADD_FAILURE() << "nothing stored under " << bestScoreKey(static_cast<GameMode>(mode), sub) << "\n"
                          << readFile(dir_ / "data" / "UserDefault.xml");
            return std::nullopt;
        }
        return std::make_pair(shown, *best);
    }

    static std::string tapLine(Point p) {
        char line[64];
        std::snprintf(line, sizeof line, "tap %.3f %.3f\n", p.x, p.y);
        return line;
    }

    fs::path dir_;

private:
    /// Runs `script` and answers the scene it leaves (nullopt, with the failure reported, when the run fails).
    /// The layout is in design units, so a 9:16 frame of a few pixels places every button as the tests'
    /// frame does, for less than half the cost of a run. A data folder of its own leaves the test's store
    /// as the test made it.
    std::optional<Json> probe(const std::string& script, const std::string& flags) {
        if (runIn(script + "dump probe.json\n", flags, "54x96", "probe.txt", "probe-data") != 0) {
            ADD_FAILURE() << "the program failed on its way to a mode: " << errors();
            return std::nullopt;
        }
        return readJsonFile("probe.json")["scene"];
    }
    int runIn(const std::string& script, const std::string& flags, const char* size, const char* scriptFile,
              const char* data) {
        std::ofstream(dir_ / scriptFile) << script;
        const std::string cmd = "cd " + quote(dir_.string()) + " && " + quote(MAROVEL_BIN_DIR "/marovel") +
                                " --headless --size " + size + " " + flags + " --script " + scriptFile +
                                " --data-dir " + data + " >/dev/null 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    static std::optional<std::string> missing(const std::string& what, const std::string& after) {
        ADD_FAILURE() << "no " << what << " on the screen after:\n" << after;
        return std::nullopt;
    }
};

class Runner : public ::testing::Test, public RunFolder {
protected:
    void SetUp() override {
        makeFolder("marovel_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path writeScript(const std::string& text, const std::string& name = "script.txt") {
        std::ofstream(file(name)) << text;
        return file(name);
    }

    /// Runs the program with `args` (plus --data-dir in the test's folder, unless `args` name one); stdout
    /// is dropped.
    RunResult run(const std::vector<std::string>& args, const char* program = "marovel") {
        std::string cmd = std::string("cd ") + quote(dir_.string()) + " && " +
                          quote(std::string(MAROVEL_BIN_DIR "/") + program);
        for (const std::string& a : args) cmd += " " + quote(a);
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
            cmd += " --data-dir " + quote(file("data").string());
        }
        cmd += " >/dev/null 2>" + quote(file("stderr.txt").string());
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        r.err = readFile(file("stderr.txt"));
        return r;
    }

    /// Runs `script` headless on a small frame (the same 768-unit layout, a quarter of the pixels) with seed 3
    /// and answers the dump it wrote to d.json.
    Json playSmallFrame(const std::string& script, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--size", "270x480", "--seed", "3", "--script",
                                         writeScript(script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readJson(file("d.json"));
    }

    Json readJson(const fs::path& path) {
        Json json;
        std::string error;
        EXPECT_TRUE(marovel::test::JsonReader().parse(readFile(path), json, error)) << path << ": " << error;
        return json;
    }
};

/// A folder of its own for each case of a parameterised test (named after the case's `name`), the program
/// run headless in it on a small frame (same layout, a quarter of the pixels), and its dumps read back.
template <class Param>
class CaseRunner : public ::testing::TestWithParam<Param>, public RunFolder {
protected:
    void SetUp() override {
        makeFolder("marovel_case_" + std::to_string(::getpid()) + "_" + std::string(this->GetParam().name));
    }
    void TearDown() override {
        if (!this->HasFailure()) fs::remove_all(dir_);
    }
};

} // namespace marovel::test
