// End-to-end: each action mini-game, chosen on the selection screen with taps, played by its bot for a
// minute of game time without dying; then the bot stops, the game ends on its result screen and the best is
// stored under the mode's key. A screenshot of each game in mid-play lands in e2e_screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::findFirst;
using marovel::test::Json;

namespace {

struct Game {
    const char* name;      // test and screenshot name
    const char* mode;      // the mode's name in the catalogue
    int subMode;           // -1: no sub-mode menu
    const char* layerType; // the class the dump names
    int leastInAMinute;    // what the bot scores at least in 60 s
};

const Game kGames[] = {
    {"Flappy", "Flappy", -1, "GameFlappyBird", 25},          // a pair every 2.07 s
    {"RunningNormal", "Running", 0, "GameRunning", 44},     // a block every 1.31 s
    {"RunningFaster", "Running", 1, "GameRunning", 65},     // every 0.87 s
    {"JumpingSingle", "Jumping", 0, "GameJumping", 119},    // a point every 0.5 s
    {"JumpingDouble", "Jumping", 1, "GameJumping", 119},
    {"JumpingTriple", "Jumping", 2, "GameJumping", 119},
    {"JumpingQuad", "Jumping", 3, "GameJumping", 119},
    {"Force", "Force", -1, "GameForce", 80},                // a pair every 0.68 s
    {"SweepSame", "Sweep", 0, "GameSweep", 30},             // a pattern in about 1.4 s
    {"SweepMirror", "Sweep", 1, "GameSweep", 30},
    {"MagicCube", "MagicCube", -1, "GameMagicCube", 30},    // a pair every 1.2 s after the platform
    {"SwingNovice", "Swing", 0, "GameSwing", 14},           // a pair every 3.4 s
    {"SwingMaster", "Swing", 1, "GameSwing", 13},           // every 3.6 s
};

/// The score label of a mini-game layer: its direct child label (the first one).
std::optional<int> scoreOf(const Json& layer) {
    for (const Json& child : layer["children"].array)
        if (child.has("text")) return std::stoi(child["text"].string);
    return std::nullopt;
}

class MiniGames : public marovel::test::CaseRunner<Game> {};

TEST_P(MiniGames, TheBotPlaysAMinuteFromTheCellAndTheGameEndsWhenItStops) {
    const Game& g = GetParam();
    const std::string flags = "--seed 11";
    const std::optional<std::string> open = openMode(g.mode, g.subMode, flags);
    ASSERT_TRUE(open);
    const fs::path shot = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens" / (std::string(g.name) + ".png");
    fs::create_directories(shot.parent_path());
    ASSERT_EQ(runScript(*open + "wait 1\nautoplay on\nwait 30\nscreenshot " + shot.string() +
                            "\nwait 30\ndump minute.json\nautoplay miss 0\nwait 15\ndump result.json\n",
                        flags),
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
    const auto result = newBestOnResult(readJsonFile("result.json"), modeNamed(g.mode), g.subMode);
    ASSERT_TRUE(result) << "once the bot stopped";
    const auto& [shown, stored] = *result;
    EXPECT_GE(stored, *scoreAtAMinute);
    EXPECT_TRUE(shown.has(std::to_string(stored))) << "the result shows the stored score: " << shown.all();
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGames, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

} // namespace
