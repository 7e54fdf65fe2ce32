// End-to-end: each scrolling tile mode, chosen on the selection screen with taps, autoplayed until a tile
// is let pass, ends on the result screen with the best stored under the mode's key.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>

#include <SDL.h>
#include <SDL_image.h>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::collectVisibleTexts;
using marovel::test::Json;
using marovel::test::Point;
using marovel::test::readFile;

namespace {

struct Mode {
    const char* name;    // test and screenshot name
    int mode;            // the mode's cell carries this tag
    int subMode;         // -1: no sub-mode menu
    const char* bestKey; // where the result screen stores the best
    const char* scoreText; // the result's score; empty: any positive speed text (or see atLeast)
    int page = 0;          // the selection page of its cell
    int atLeast = 0;       // > 0: the score is a number of at least this (several fingers may pass the mark at once)
    int missAfter = 12;    // the bot lets a tile pass from this score on
    int playSeconds = 12;  // game time after the screenshot for the bot to reach its mark and a tile to pass
};

const Mode kModes[] = {
    {"ArcadeNormal", 2, 0, "bestArcadeNORMAL", "12"},
    {"ArcadeFaster", 2, 1, "bestArcadeFASTER", "12"},
    {"Speed", 5, -1, "bestSpeed", ""},
    {"Lightning", 6, -1, "bestLightning", "12"},
    {"Amazing2x2", 12, 0, "bestAmazing2 X 2", "12"},
    {"Amazing10x10", 12, 8, "bestAmazing10 X 10", "12"},
    {"Reverse", 18, -1, "bestReverse", "12"},
    {"HeartBeat", 14, -1, "bestHeartBeat", "252"}, // 21 per tile, after its life ran out
    {"DoubleClassic", 21, 0, "bestDoubleCLASSIC", "", 0, 12},
    {"DoubleTwins", 21, 1, "bestDoubleTWINS", "", 0, 12},
    {"Triple", 23, -1, "bestTriple", "", 0, 12},
    {"TrueColorCertain", 26, 0, "bestTrueColorCERTAIN", "", 1, 4, 4}, // one row in six holds the target
    {"TrueColor2Color", 26, 1, "bestTrueColor2 COLOR", "", 1, 12},
    // Targets come in one row in six (three with two colours) and change every 6 s: some deals take longer.
    {"TrueColorSwitch", 26, 2, "bestTrueColorSWITCH", "", 1, 4, 4, 24},
    {"TrueColor2Switch", 26, 3, "bestTrueColor2 SWITCH", "", 1, 12, 12, 24},
    {"Candle", 28, -1, "bestCandle", "12", 1},     // after its fifteenth miss
    {"CatchMeSingle", 29, 0, "bestCatchMeSINGLE-2", "12", 1},
    {"CatchMeDouble", 29, 1, "bestCatchMeDOUBLE-2", "12", 1},
    {"ShakeSlight", 25, 0, "bestShakeSLIGHT", "12", 1},
    {"ShakeStrong", 25, 1, "bestShakeSTRONG", "12", 1},
    {"ShakeDoom", 25, 2, "bestShakeDOOM", "12", 1},
    {"TurningNormal", 20, 0, "bestTurningNORMAL", "12"},
    {"TurningFaster", 20, 1, "bestTurningFASTER", "12"},
    {"TurningInferno", 20, 2, "bestTurningINFERNO", "12"},
    {"SurpriseNormal", 30, 0, "bestSurpriseNORMAL", "", 1, 12}, // points: a bonus may jump past the mark
    {"SurpriseBomb", 30, 1, "bestSurpriseBOMB", "", 1, 12},
    {"Side", 16, -1, "bestSide", "12"},
    {"Moving", 17, -1, "bestMoving", "12"},
};

/// The centre of the first node of `type` with `tag` (depth first), if any.
std::optional<Point> centreOf(const Json& node, const std::string& type, int tag) {
    if (node["type"].string == type && node["tag"].number == tag && node["visible"].boolean) {
        return marovel::test::centreOfBox(node);
    }
    for (const Json& child : node["children"].array)
        if (auto found = centreOf(child, type, tag)) return found;
    return std::nullopt;
}

const Json* findType(const Json& node, const std::string& type) {
    if (node["type"].string == type) return &node;
    for (const Json& child : node["children"].array)
        if (const Json* found = findType(child, type)) return found;
    return nullptr;
}

class ScrollingModes : public marovel::test::CaseRunner<Mode> {
protected:
    int run(const std::string& script) { return runScript(script, "--seed 4"); }
    Json dump(const std::string& name) { return readJsonFile(name); }
    static std::string tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
};

// Past the splash, then the start button of the home screen.
const std::string kToSelection = "wait 4\ntap 384 608\nwait 1\n";
// Then the next page's button.
const std::string kToSecondPage = "tap 576 96\nwait 1\n";

TEST_P(ScrollingModes, ChosenOnTheSelectionScreenAutoplayedToTheResult) {
    const Mode& m = GetParam();
    const std::string toPage = kToSelection + (m.page == 1 ? kToSecondPage : "");
    ASSERT_EQ(run(toPage + "dump selection.json\n"), 0) << readFile(dir_ / "stderr.txt");
    const Json selection = dump("selection.json");
    const std::optional<Point> cell = centreOf(selection["scene"], "MenuItemSprite", m.mode);
    ASSERT_TRUE(cell) << "no cell for mode " << m.mode;
    std::string choose = toPage + tap(*cell) + "wait 1\n";
    if (m.subMode >= 0) {
        // The sub-mode menu unfolds around the cell: find its button in a dump of the unfolded menu.
        ASSERT_EQ(run(choose + "dump menu.json\n"), 0) << readFile(dir_ / "stderr.txt");
        const Json menuDump = dump("menu.json");
        const std::optional<Point> button = marovel::test::subModeButtonIn(menuDump["scene"], m.mode, m.subMode);
        ASSERT_TRUE(button) << "no sub-mode menu for mode " << m.mode;
        choose += tap(*button) + "wait 0.5\n";
    }
    const fs::path shot = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens" / (std::string(m.name) + ".png");
    fs::create_directories(shot.parent_path());
    ASSERT_EQ(run(choose + "autoplay miss " + std::to_string(m.missAfter) + "\nwait 2\nscreenshot " + shot.string() + "\nwait " +
                  std::to_string(m.playSeconds) + "\ndump result.json\n"),
              0)
        << readFile(dir_ / "stderr.txt");
    EXPECT_TRUE(fs::exists(shot));

    const Json result = dump("result.json");
    const Json* over = findType(result["scene"], "GameOver");
    ASSERT_NE(over, nullptr) << "no result screen";
    std::vector<std::string> texts;
    collectVisibleTexts(*over, texts);
    const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    std::string all;
    for (const std::string& t : texts) all += "\"" + t + "\" ";
    EXPECT_TRUE(has("NEW BEST")) << all;
    std::string scoreText = m.scoreText;
    if (m.atLeast > 0) {
        for (const std::string& t : texts)
            if (!t.empty() && std::all_of(t.begin(), t.end(), ::isdigit) && std::stoi(t) >= m.atLeast) scoreText = t;
        ASSERT_FALSE(scoreText.empty()) << "no score of at least " << m.atLeast << " in " << all;
    } else if (scoreText.empty()) {
        // Speed: the speed reached, "%.3f" tiles per second, above the start speed's 7.9/s.
        for (const std::string& t : texts) {
            char* end = nullptr;
            const double v = std::strtod(t.c_str(), &end);
            if (t.size() > 4 && *end == '\0' && t[t.size() - 4] == '.' && v > 7.9) scoreText = t;
        }
        ASSERT_FALSE(scoreText.empty()) << "no speed on the result screen";
    }
    EXPECT_TRUE(has(scoreText)) << scoreText;

    // The best, in the store file of the data folder, under the mode's key (thousandths for Speed).
    const std::string store = readFile(dir_ / "data" / "UserDefault.xml");
    std::string value = scoreText;
    const bool speed = m.scoreText[0] == '\0' && m.atLeast == 0;
    if (speed) value = std::to_string(static_cast<int>(std::stod(scoreText) * 1000 + 0.5));
    const std::string entry = std::string("<int key=\"") + m.bestKey + "\" value=\"";
    const size_t at = store.find(entry);
    ASSERT_NE(at, std::string::npos) << store;
    const std::string stored = store.substr(at + entry.size(), store.find('"', at + entry.size()) - at - entry.size());
    if (speed) {
        EXPECT_NEAR(std::stoi(stored), std::stoi(value), 1) << store; // the text rounds, the score truncates
    } else {
        EXPECT_EQ(stored, value) << store;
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
