// End-to-end: the counted and timed tile modes, started from the selection screen by taps, played to their
// end by the perfect player; the result screen and the stored best are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::findFirst;
using marovel::test::Json;

namespace {

struct ModeRun {
    const char* name;       // the case's name
    const char* mode;       // the mode's name in the catalogue
    int subMode;            // -1: the mode has no sub-mode menu
    const char* layerType;  // the class the dump names
    const char* titleText;  // the result screen's title
    bool timeScore;         // thousandths shown as seconds (lower is better)
    int lowest, highest;    // the range the perfect player's score falls in
    const char* play;       // script lines from the mode's start to the end of the game
};

// The perfect player presses one frame, lifts the next and waits six: a tap every 7 frames (0.1167 s).
const ModeRun kRuns[] = {
    // 50 tiles: 49 gaps of 7 frames from the first to the last tap (5.717 s), plus the 0.15 s slide.
    {"Classic50", "Classic", 1, "GameClassic", "Classic Mode", true, 5800, 5920, "wait 7\n"},
    {"Colorful", "Colorful", -1, "GameColorful", "Colorful Mode", true, 5800, 5920, "wait 7\n"},
    // 25 tiles; every iced tile costs one more tap.
    {"Frozen", "Frozen", -1, "GameFrozen", "Frozen Mode", true, 2900, 5000, "wait 5\n"},
    // 10 s from the first tap: 85.7 taps.
    {"Timed10", "Timed", 0, "GameZen", "Timed Mode", false, 85, 87, "wait 10\n"},
    // A perfect player never runs out of time: the refill at 50 carries it past the 86 tiles of a first
    // 10 s; after 12 s of play it stops tapping and the countdown runs out.
    {"Relay", "Relay", -1, "GameRelay", "Relay Mode", false, 95, 130, "wait 10\nautoplay off\nwait 11\n"},
};

/// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ModeRun& run, std::ostream* out) { *out << run.name; }

class ModeRuns : public marovel::test::CaseRunner<ModeRun> {};

TEST_P(ModeRuns, StartedFromTheSelectionScreenPlayedToTheEndTheBestIsStored) {
    const ModeRun& mode = GetParam();
    const std::string flags = "--autoplay --seed 11";
    const std::optional<std::string> open = openMode(mode.mode, mode.subMode, flags);
    ASSERT_TRUE(open);
    const fs::path shots = fs::path(MAROVEL_BUILD_DIR) / "e2e_modes";
    fs::create_directories(shots);
    const fs::path shot = shots / (std::string(mode.name) + "_mid.png");
    fs::remove(shot);
    ASSERT_EQ(runScript(*open + "wait 0.5\ndump playing.json\nwait 1.5\nscreenshot " + shot.string() + "\n" +
                            mode.play + "dump result.json\n",
                        flags),
              0)
        << errors();
    EXPECT_TRUE(fs::exists(shot));

    ASSERT_NE(findFirst(readJsonFile("playing.json")["scene"], mode.layerType), nullptr) << "the mode did not start";
    const Json dump = readJsonFile("result.json");
    const Json* layer = findFirst(dump["scene"], mode.layerType);
    ASSERT_NE(layer, nullptr);
    const Json* screen = findFirst(*layer, "GameOver");
    ASSERT_NE(screen, nullptr) << "no result screen on the mode's layer";
    EXPECT_EQ((*screen)["tag"].number, 835) << "the result screen under the layer's result tag";

    const auto result = newBestOnResult(dump, modeNamed(mode.mode), mode.subMode);
    ASSERT_TRUE(result) << "the first game sets the best";
    const auto& [shown, best] = *result;
    EXPECT_TRUE(shown.has(mode.titleText)) << shown.all();
    EXPECT_GE(best, mode.lowest);
    EXPECT_LE(best, mode.highest);
    char text[32];
    if (mode.timeScore) {
        snprintf(text, sizeof text, "%.3f", best / 1000.0);
    } else {
        snprintf(text, sizeof text, "%ld", best);
    }
    EXPECT_TRUE(shown.has(text)) << "the score shown is the one stored: " << text;
}

INSTANTIATE_TEST_SUITE_P(TileModes, ModeRuns, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<ModeRun>& info) { return std::string(info.param.name); });

} // namespace
