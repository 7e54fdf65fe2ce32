#pragma once
// The fixture of end-to-end tests: runs the real program headless in a folder of the test's own, with
// scripts, and reads back its JSON dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"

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

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marovel_e2e_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path file(const std::string& name) const { return dir_ / name; }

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

    fs::path dir_;
};

/// The integer stored under `key` in a store file's text; nullopt when absent.
inline std::optional<long> storedInteger(const std::string& store, const std::string& key) {
    const std::string head = "key=\"" + key + "\" value=\"";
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

/// A folder of its own for each case of a parameterised test (named after the case's `name`), the program
/// run headless in it on a small frame (same layout, a quarter of the pixels), and its dumps read back.
template <class Param>
class CaseRunner : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marovel_case_" + std::to_string(::getpid()) + "_" + std::string(this->GetParam().name));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!this->HasFailure()) fs::remove_all(dir_);
    }
    /// Runs `script` with `flags` and the case's data folder; answers the exit code (stderr in stderr.txt).
    int runScript(const std::string& script, const std::string& flags) {
        std::ofstream(dir_ / "script.txt") << script;
        const std::string cmd = "cd " + quote(dir_.string()) + " && " + quote(MAROVEL_BIN_DIR "/marovel") +
                                " --headless --size 270x480 " + flags +
                                " --script script.txt --data-dir data >/dev/null 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    Json readJsonFile(const std::string& name) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader().parse(readFile(dir_ / name), json, error)) << name << ": " << error;
        return json;
    }
    std::string errors() const { return readFile(dir_ / "stderr.txt"); }
    fs::path dir_;
};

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

} // namespace marovel::test
