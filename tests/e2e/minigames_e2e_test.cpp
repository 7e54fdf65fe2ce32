// End-to-end: each action mini-game, chosen on the selection screen with taps, played by its bot for a
// minute of game time without dying; then the bot stops, the game ends on its result screen and the best is
// stored under the mode's key. A screenshot of each game in mid-play lands in e2e_screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::collectVisibleTexts;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::Point;
using marovel::test::readFile;

namespace {

struct Game {
    const char* name;      // test and screenshot name
    int mode;              // the mode's cell carries this tag
    int subMode;           // -1: no sub-mode menu
    const char* layerType; // the class the dump names
    const char* bestKey;   // where the result screen stores the best
    int leastInAMinute;    // what the bot scores at least in 60 s
};

const Game kGames[] = {
    {"Flappy", 1, -1, "GameFlappyBird", "bestFlappy", 25},            // a pair every 2.07 s
    {"RunningNormal", 10, 0, "GameRunning", "bestRunningNORMAL", 44}, // a block every 1.31 s
    {"RunningFaster", 10, 1, "GameRunning", "bestRunningFASTER", 65},  // every 0.87 s
    {"JumpingSingle", 11, 0, "GameJumping", "bestJumpingSINGLE", 119}, // a point every 0.5 s
    {"JumpingDouble", 11, 1, "GameJumping", "bestJumpingDOUBLE", 119},
    {"JumpingTriple", 11, 2, "GameJumping", "bestJumpingTRIPLE", 119},
    {"JumpingQuad", 11, 3, "GameJumping", "bestJumpingQUAD", 119},
    {"Force", 19, -1, "GameForce", "bestForce", 80}, // a pair every 0.68 s
};

std::optional<Point> cellOf(const Json& node, int mode) {
    if (node["type"].string == "MenuItemSprite" && node["tag"].number == mode && node["visible"].boolean)
        return marovel::test::centreOfBox(node);
    for (const Json& child : node["children"].array)
        if (auto found = cellOf(child, mode)) return found;
    return std::nullopt;
}

/// The score label of a mini-game layer: its direct child label (the first one).
std::optional<int> scoreOf(const Json& layer) {
    for (const Json& child : layer["children"].array)
        if (child.has("text")) return std::stoi(child["text"].string);
    return std::nullopt;
}

class MiniGames : public marovel::test::CaseRunner<Game> {
protected:
    int run(const std::string& script) { return runScript(script, "--seed 11"); }
    static std::string tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
};

const std::string kToSelection = "wait 4\ntap 384 608\nwait 1\n";

TEST_P(MiniGames, TheBotPlaysAMinuteFromTheCellAndTheGameEndsWhenItStops) {
    const Game& g = GetParam();
    ASSERT_EQ(run(kToSelection + "dump selection.json\n"), 0) << errors();
    const std::optional<Point> cell = cellOf(readJsonFile("selection.json")["scene"], g.mode);
    ASSERT_TRUE(cell) << "no cell for mode " << g.mode;
    std::string choose = kToSelection + tap(*cell) + "wait 1\n";
    if (g.subMode >= 0) {
        ASSERT_EQ(run(choose + "dump menu.json\n"), 0) << errors();
        const auto button = marovel::test::subModeButtonIn(readJsonFile("menu.json")["scene"], g.mode, g.subMode);
        ASSERT_TRUE(button) << "no sub-mode menu for mode " << g.mode;
        choose += tap(*button) + "wait 0.5\n";
    }
    const fs::path shot = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens" / (std::string(g.name) + ".png");
    fs::create_directories(shot.parent_path());
    ASSERT_EQ(run(choose + "autoplay on\nwait 30\nscreenshot " + shot.string() +
                  "\nwait 30\ndump minute.json\nautoplay miss 0\nwait 15\ndump result.json\n"),
              0)
        << errors();
    EXPECT_TRUE(fs::exists(shot));

    // A minute of play: still in the game, no result screen, the score of a bot that never missed.
    const Json minute = readJsonFile("minute.json");
    const Json* layer = findFirst(minute["scene"], g.layerType);
    ASSERT_NE(layer, nullptr) << "the selection screen did not open " << g.layerType;
    EXPECT_EQ(findFirst(*layer, "GameOver"), nullptr) << "the bot died within a minute";
    const std::optional<int> scoreAtAMinute = scoreOf(*layer);
    ASSERT_TRUE(scoreAtAMinute);
    EXPECT_GE(*scoreAtAMinute, g.leastInAMinute);

    // The bot stopped: the game ends on its result screen with a new best, stored under the mode's key.
    const Json result = readJsonFile("result.json");
    const Json* over = findFirst(result["scene"], "GameOver");
    ASSERT_NE(over, nullptr) << "no result screen once the bot stopped";
    std::vector<std::string> texts;
    collectVisibleTexts(*over, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "NEW BEST"), texts.end());
    const std::string store = readFile(dir_ / "data" / "UserDefault.xml");
    const std::string entry = std::string("<int key=\"") + g.bestKey + "\" value=\"";
    const size_t at = store.find(entry);
    ASSERT_NE(at, std::string::npos) << store;
    const std::string stored = store.substr(at + entry.size(), store.find('"', at + entry.size()) - at - entry.size());
    EXPECT_GE(std::stoi(stored), *scoreAtAMinute);
    EXPECT_NE(std::find(texts.begin(), texts.end(), stored), texts.end()) << "the result shows the stored score";
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGames, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

} // namespace
