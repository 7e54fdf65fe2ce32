// End-to-end: each scrolling tile mode, chosen on the selection screen with taps, autoplayed until a tile
// is let pass, ends on the result screen with the best stored under the mode's key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "RunnerFixture.h"

namespace fs = std::filesystem;

namespace {

struct Mode {
    const char* name;      // test and screenshot name
    const char* mode;      // the mode's name in the catalogue
    int subMode;           // -1: no sub-mode menu
    const char* scoreText; // the result's score; empty: any positive speed text (or see atLeast)
    int atLeast = 0;       // > 0: the score is a number of at least this (several fingers may pass the mark at once)
    int missAfter = 12;    // the bot lets a tile pass from this score on
    int playSeconds = 12;  // game time after the screenshot for the bot to reach its mark and a tile to pass
};

const Mode kModes[] = {
    {"ArcadeNormal", "Arcade", 0, "12"},
    {"ArcadeFaster", "Arcade", 1, "12"},
    {"Speed", "Speed", -1, ""},
    {"Lightning", "Lightning", -1, "12"},
    {"Amazing2x2", "Amazing", 0, "12"},
    {"Amazing10x10", "Amazing", 8, "12"},
    {"Reverse", "Reverse", -1, "12"},
    {"HeartBeat", "HeartBeat", -1, "252"}, // 21 per tile, after its life ran out
    {"DoubleClassic", "Double", 0, "", 12},
    {"DoubleTwins", "Double", 1, "", 12},
    {"Triple", "Triple", -1, "", 12},
    {"TrueColorCertain", "TrueColor", 0, "", 4, 4}, // one row in six holds the target
    {"TrueColor2Color", "TrueColor", 1, "", 12},
    // Targets come in one row in six (three with two colours) and change every 6 s: some deals take longer.
    {"TrueColorSwitch", "TrueColor", 2, "", 4, 4, 24},
    {"TrueColor2Switch", "TrueColor", 3, "", 12, 12, 24},
    {"Candle", "Candle", -1, "12"}, // after its fifteenth miss
    {"CatchMeSingle", "CatchMe", 0, "12"},
    {"CatchMeDouble", "CatchMe", 1, "12"},
    {"ShakeSlight", "Shake", 0, "12"},
    {"ShakeStrong", "Shake", 1, "12"},
    {"ShakeDoom", "Shake", 2, "12"},
    {"TurningNormal", "Turning", 0, "12"},
    {"TurningFaster", "Turning", 1, "12"},
    {"TurningInferno", "Turning", 2, "12"},
    {"SurpriseNormal", "Surprise", 0, "", 12}, // points: a bonus may jump past the mark
    {"SurpriseBomb", "Surprise", 1, "", 12},
    {"Side", "Side", -1, "12"},
    {"Moving", "Moving", -1, "12"},
};

class ScrollingModes : public marovel::test::CaseRunner<Mode> {};

TEST_P(ScrollingModes, ChosenOnTheSelectionScreenAutoplayedToTheResult) {
    const Mode& m = GetParam();
    const std::string flags = "--seed 4";
    const std::optional<std::string> open = openMode(m.mode, m.subMode, flags);
    ASSERT_TRUE(open);
    const fs::path shot = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens" / (std::string(m.name) + ".png");
    fs::create_directories(shot.parent_path());
    ASSERT_EQ(runScript(*open + "wait 1\nautoplay miss " + std::to_string(m.missAfter) + "\nwait 2\nscreenshot " +
                            shot.string() + "\nwait " + std::to_string(m.playSeconds) + "\ndump result.json\n",
                        flags),
              0)
        << errors();
    EXPECT_TRUE(fs::exists(shot));

    const int mode = modeNamed(m.mode);
    const auto result = newBestOnResult(readJsonFile("result.json"), mode, m.subMode);
    ASSERT_TRUE(result);
    const auto& [shown, stored] = *result;
    std::string scoreText = m.scoreText;
    if (m.atLeast > 0) {
        for (const std::string& t : shown.texts)
            if (!t.empty() && std::all_of(t.begin(), t.end(), ::isdigit) && std::stoi(t) >= m.atLeast) scoreText = t;
        ASSERT_FALSE(scoreText.empty()) << "no score of at least " << m.atLeast << " in " << shown.all();
    } else if (scoreText.empty()) {
        // Speed: the speed reached, "%.3f" tiles per second, above the start speed's 7.9/s.
        for (const std::string& t : shown.texts) {
            char* end = nullptr;
            const double v = std::strtod(t.c_str(), &end);
            if (t.size() > 4 && *end == '\0' && t[t.size() - 4] == '.' && v > 7.9) scoreText = t;
        }
        ASSERT_FALSE(scoreText.empty()) << "no speed on the result screen";
    }
    EXPECT_TRUE(shown.has(scoreText)) << scoreText;

    // The best under the mode's key is the score shown (thousandths for Speed).
    const bool speed = m.scoreText[0] == '\0' && m.atLeast == 0;
    if (speed) {
        // the text rounds, the score truncates
        EXPECT_NEAR(stored, std::lround(std::stod(scoreText) * 1000), 1);
    } else {
        EXPECT_EQ(std::to_string(stored), scoreText);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScrollingModes, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Turning INFERNO on a large frame, where its 180-pixel columns put every tile edge on a half pixel: turned
// upside down or not, one dark pixel parts each two columns.
class TurnedBoard : public marovel::test::Runner {};

TEST_F(TurnedBoard, InfernoKeepsEveryGridLineAtTheLargeFrame) {
    const std::string script = "wait 5\nstart Turning 2\nautoplay on\nwait 5\nscreenshot turned.png\nwait 4\n"
                               "screenshot back.png\n";
    const auto r = run({"--headless", "--size", "1080x1920", "--seed", "3", "--watchdog", "60", "--script",
                        writeScript(script).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* shot : {"turned.png", "back.png"}) {
        SDL_Surface* loaded = IMG_Load(file(shot).c_str());
        ASSERT_NE(loaded, nullptr) << shot;
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(picture, nullptr);
        // Dark runs along a pixel row halfway down (clear of the gaps between rows): the gap at the left edge
        // and one between each two columns.
        auto rowAt = [picture](int y) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        };
        int y = picture->h / 2;
        while (y + 3 < picture->h &&
               ((rowAt(y - 3)[90] & 0xFFFFFF) == 0 || (rowAt(y)[90] & 0xFFFFFF) == 0 || (rowAt(y + 3)[90] & 0xFFFFFF) == 0))
            ++y;
        const Uint32* row = rowAt(y);
        std::vector<std::pair<int, int>> gaps; // first pixel, width
        for (int x = 0; x < picture->w; ++x) {
            if ((row[x] & 0xFFFFFF) != 0) continue;
            if (!gaps.empty() && gaps.back().first + gaps.back().second == x) {
                ++gaps.back().second;
            } else {
                gaps.push_back({x, 1});
            }
        }
        const std::vector<std::pair<int, int>> expected = {{0, 1}, {180, 1}, {360, 1}, {540, 1}, {720, 1}, {900, 1}};
        EXPECT_EQ(gaps, expected) << shot;
        SDL_FreeSurface(picture);
    }
}

} // namespace
