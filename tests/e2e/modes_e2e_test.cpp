// End-to-end: the counted and timed tile modes, started from the selection screen by taps, played to their
// end by the perfect player; the result screen and the stored best are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::collectVisibleTexts;
using marovel::test::Json;
using marovel::test::quote;
using marovel::test::Point;
using marovel::test::readFile;

namespace {

// The 540 x 960 frame laid out 768 wide: 1365.33 high; the selection grid has 7 rows of (height - 10) / 7.
constexpr double kDesignHeight = 768.0 * 960 / 540;
constexpr double kCellHeight = (kDesignHeight - 10) / 7;


Point cellCentre(int mode) {
    const int index = mode % 24;
    return {(index % 4 + 0.5) * 192, kDesignHeight - (index / 4 + 0.5) * kCellHeight};
}

struct ModeRun {
    const char* name;       // the case's name
    int mode;
    int subMode;            // -1: the mode has no sub-mode menu
    const char* layerType;  // the class the dump names
    const char* titleText;  // the result screen's title
    const char* bestKey;    // the key of the stored best
    bool timeScore;         // thousandths shown as seconds (lower is better)
    int lowest, highest;    // the range the perfect player's score falls in
    const char* play;       // script lines from the mode's start to the end of the game
};

// The perfect player presses one frame, lifts the next and waits six: a tap every 7 frames (0.1167 s).
const ModeRun kRuns[] = {
    // 50 tiles: 49 gaps of 7 frames from the first to the last tap (5.717 s), plus the 0.15 s slide.
    {"Classic50", 0, 1, "GameClassic", "Classic Mode", "bestClassic50", true, 5800, 5920, "wait 7\n"},
    {"Colorful", 31, -1, "GameColorful", "Colorful Mode", "bestColorful", true, 5800, 5920, "wait 7\n"},
    // 25 tiles; every iced tile costs one more tap.
    {"Frozen", 9, -1, "GameFrozen", "Frozen Mode", "bestFrozen", true, 2900, 5000, "wait 5\n"},
    // 10 s from the first tap: 85.7 taps.
    {"Timed10", 3, 0, "GameZen", "Timed Mode", "bestTimed10\"", false, 85, 87, "wait 10\n"},
    // A perfect player never runs out of time: the refill at 50 carries it past the 86 tiles of a first
    // 10 s; after 12 s of play it stops tapping and the countdown runs out.
    {"Relay", 13, -1, "GameRelay", "Relay Mode", "bestRelay", false, 95, 130, "wait 10\nautoplay off\nwait 11\n"},
};

/// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ModeRun& run, std::ostream* out) { *out << run.name; }

std::string xmlUnescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

/// The integer stored under `key` in the store file, if any.
std::optional<int> storedInt(const std::string& xml, const std::string& key) {
    std::istringstream lines(xml);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t k = line.find("<int key=\"");
        if (k == std::string::npos) continue;
        const size_t keyStart = k + 10, keyEnd = line.find("\" value=\"", keyStart);
        if (keyEnd == std::string::npos || xmlUnescape(line.substr(keyStart, keyEnd - keyStart)) != key) continue;
        return std::stoi(line.substr(keyEnd + 9));
    }
    return std::nullopt;
}

const Json* findNode(const Json& node, const std::string& type, double tag = -1e9) {
    if (node["type"].string == type && (tag == -1e9 || node["tag"].number == tag)) return &node;
    for (const Json& child : node["children"].array)
        if (const Json* found = findNode(child, type, tag)) return found;
    return nullptr;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ModeRuns : public marovel::test::CaseRunner<ModeRun> {
protected:
    /// Runs the program with the perfect player on `script`; answers its exit code.
    int run(const std::string& script) { return runScript(script, "--autoplay --seed 11"); }
    Json readJson(const std::string& name) { return readJsonFile(name); }

    /// From the home screen to the mode's cell: past the splash, the start button, the page of the mode.
    static std::string toSelection(const ModeRun& run) {
        std::string script = "wait 4\ntap 384 600\nwait 0.6\n";
        if (run.mode >= 24) script += "tap 576 96\nwait 0.6\n"; // NEXT
        const Point cell = cellCentre(run.mode);
        char line[64];
        snprintf(line, sizeof line, "tap %.1f %.1f\nwait 0.6\n", cell.x, cell.y);
        return script + line;
    }

    /// Where the sub-mode button lies once the mode's menu has unfolded, read from a dump.
    std::optional<Point> subModeButton(const ModeRun& mode) {
        if (run(toSelection(mode) + "dump menu.json\n") != 0) return std::nullopt;
        return marovel::test::subModeButtonIn(readJson("menu.json")["scene"], mode.mode, mode.subMode);
    }
};

TEST_P(ModeRuns, StartedFromTheSelectionScreenPlayedToTheEndTheBestIsStored) {
    const ModeRun& mode = GetParam();
    std::string script = toSelection(mode);
    if (mode.subMode >= 0) {
        const std::optional<Point> button = subModeButton(mode);
        ASSERT_TRUE(button) << "no sub-mode button " << mode.subMode << "\n" << readFile(dir_ / "stderr.txt");
        char line[64];
        snprintf(line, sizeof line, "tap %.1f %.1f\n", button->x, button->y);
        script += line;
    }
    const fs::path shots = fs::path(MAROVEL_BUILD_DIR) / "e2e_modes";
    fs::create_directories(shots);
    const fs::path shot = shots / (std::string(mode.name) + "_mid.png");
    fs::remove(shot);
    script += "wait 0.5\ndump playing.json\nwait 1.5\nscreenshot " + shot.string() + "\n" + mode.play +
              "dump result.json\n";
    ASSERT_EQ(run(script), 0) << readFile(dir_ / "stderr.txt");
    EXPECT_TRUE(fs::exists(shot));

    ASSERT_NE(findNode(readJson("playing.json")["scene"], mode.layerType), nullptr) << "the mode did not start";
    const Json result = readJson("result.json");
    const Json* layer = findNode(result["scene"], mode.layerType);
    ASSERT_NE(layer, nullptr);
    const Json* screen = findNode(*layer, "GameOver", 835);
    ASSERT_NE(screen, nullptr) << "no result screen";
    std::vector<std::string> texts;
    collectVisibleTexts(*screen, texts);
    EXPECT_TRUE(contains(texts, mode.titleText));
    EXPECT_TRUE(contains(texts, "NEW BEST")) << "the first game sets the best";

    const std::optional<int> best = storedInt(readFile(dir_ / "data" / "UserDefault.xml"), mode.bestKey);
    ASSERT_TRUE(best) << "nothing stored under " << mode.bestKey;
    EXPECT_GE(*best, mode.lowest);
    EXPECT_LE(*best, mode.highest);
    char shown[32];
    if (mode.timeScore) {
        snprintf(shown, sizeof shown, "%.3f", *best / 1000.0);
    } else {
        snprintf(shown, sizeof shown, "%d", *best);
    }
    EXPECT_TRUE(contains(texts, shown)) << "the score shown is the one stored: " << shown;
}

INSTANTIATE_TEST_SUITE_P(TileModes, ModeRuns, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<ModeRun>& info) { return std::string(info.param.name); });

} // namespace
