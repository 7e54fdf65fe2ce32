// End-to-end: the game itself, headless, from the splash through the menus to a finished board and back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <optional>
#include <string>

#include "RunnerFixture.h"

using marovel::test::collectTexts;
using marovel::test::findAll;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::readFile;
using marovel::test::Runner;

namespace {

// Layout of a 9:16 window: 768 x 1365.33 design units.
constexpr double kH = 768.0 / 540 * 960;
constexpr double kCellW = 192, kCellH = (kH - 10) / 7;
const std::string kNext = "tap 576 96\n";
const std::string kPrevious = "tap 384 96\n";

// Rows count from the top while y grows upwards, hence the subtraction from kH. Cell (0, 0) is
// tapped at its centre, x 96 and y about 1268.5.
std::string tapCell(int row, int column) {
    return "tap " + std::to_string((column + 0.5) * kCellW) + " " + std::to_string(kH - (row + 0.5) * kCellH) + "\n";
}

// Matches a whole text, not a part of one: "Classic" is not found in a longer label.
bool hasText(const Json& node, const std::string& text) {
    std::vector<std::string> texts;
    collectTexts(node, texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class Game : public Runner {
protected:

    Json play(const std::string& script, std::vector<std::string> extra = {}) { return playSmallFrame(script, extra); }
    // The reference points into the dump. A temporary dump must therefore be used up within the
    // same expression, and pointers from findFirst or findAll need a named dump that outlives
    // them.
    static const Json& scene(const Json& dump) { return dump["scene"]; }
    /// The tap on the home screen's START (found once per test; empty, with the failure reported, if none).
    const std::string& start() {
        // value_or stores an empty string on failure too, so a search that found nothing is not
        // repeated by later calls.
        if (!start_) start_ = startTap().value_or("");
        return *start_;
    }

private:
    std::optional<std::string> start_;
};

} // namespace

TEST_F(Game, SplashSwallowsTapsForThreeAndAHalfSeconds) {
    // The tap at 1 s must have no effect: half a second later the splash is still up and no
    // selection page has come. The second run taps at 3.7 s, just past the limit, and gets
    // through.
    Json early = play("wait 1\n" + start() + "wait 0.5\ndump d.json\n");
    EXPECT_NE(findFirst(scene(early), "StartupLayer"), nullptr);
    EXPECT_EQ(findFirst(scene(early), "GameSelectionLayer"), nullptr);
    Json later = play("wait 3.7\n" + start() + "wait 0.5\ndump d.json\n");
    EXPECT_EQ(findFirst(scene(later), "StartupLayer"), nullptr);
    EXPECT_NE(findFirst(scene(later), "GameSelectionLayer"), nullptr);
    EXPECT_EQ(findFirst(scene(later), "HomeLayer"), nullptr) << "home slid out and was removed";
}

TEST_F(Game, SplashLeavesShortlyAfterReturningFromTheBackground) {
    // Only 1 s of the splash has passed before the 20 s away. Just after the return it still shows
    // at 0.1 s and is gone by 0.3 s, which brackets the moment it leaves.
    const std::string away = "wait 1\nbackground\nwait 20\nforeground\n";
    EXPECT_NE(findFirst(scene(play(away + "wait 0.1\ndump d.json\n")), "StartupLayer"), nullptr);
    EXPECT_EQ(findFirst(scene(play(away + "wait 0.3\ndump d.json\n")), "StartupLayer"), nullptr);
}

TEST_F(Game, TallScreensLayOutSevenHundredSixtyEightUnitsWide) {
    Json dump = play("wait 0.1\ndump d.json\n", {"--size", "1080x1920"});
    EXPECT_EQ(dump["design"].array[0].number, 768);
    // 768 * 1920 / 1080 = 1365.33, the same height as kH, because both frames are 9:16.
    EXPECT_NEAR(dump["design"].array[1].number, 1365.33, 0.01);
}

TEST_F(Game, ChineseDevicesShowTheChinesePictures) {
    const std::string script = "wait 4\nscreenshot shot.png\ndump d.json\n";
    play(script);
    // Read before the second run, which writes its picture to the same shot.png.
    std::string english = readFile(file("shot.png"));
    play(script, {"--language", "zh-CN"});
    EXPECT_NE(readFile(file("shot.png")), english);
}

TEST_F(Game, SelectionPagesSlideBothWays) {
    Json page1 = play("wait 4\n" + start() + "wait 0.5\n" + kNext + "wait 0.5\ndump d.json\n");
    std::vector<const Json*> pages;
    findAll(scene(page1), "GameSelectionLayer", pages);
    ASSERT_EQ(pages.size(), 2u);
    // Both pages stay in the scene after the slide; the one resting at x 0 is on screen. Tag 100
    // is the page reached with kNext, tag 101 the first one.
    const Json* shown = pages[0]->operator[]("x").number == 0 ? pages[0] : pages[1];
    EXPECT_EQ((*shown)["tag"].number, 100);
    EXPECT_TRUE(hasText(*shown, "MagicCube"));
    EXPECT_FALSE(hasText(*shown, "Classic"));

    Json back = play("wait 4\n" + start() + "wait 0.5\n" + kNext + "wait 0.5\n" + kPrevious + "wait 0.5\ndump d.json\n");
    pages.clear();
    findAll(scene(back), "GameSelectionLayer", pages);
    bool page0Shown = false;
    // Tag and position must hold for the same page: the first page merely being present would not
    // show that it slid back.
    for (const Json* p : pages) page0Shown |= (*p)["tag"].number == 101 && (*p)["x"].number == 0;
    EXPECT_TRUE(page0Shown);
}

TEST_F(Game, SubModeArcOpensFoldsAndStartsTheGame) {
    const std::string open = "wait 4\n" + start() + "wait 0.5\n" + tapCell(0, 0) + "wait 0.5\n";
    Json opened = play(open + "dump d.json\n");
    const Json* menu = nullptr;
    std::vector<const Json*> menus;
    findAll(scene(opened), "CircularMenu", menus);
    // The scene may hold several of these menus; tag 200 picks the one that the tap on the first
    // cell opened.
    for (const Json* m : menus)
        if ((*m)["tag"].number == 200) menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ((*menu)["children"].array.size(), 4u);
    // The four buttons span a quarter circle of radius 300 round the cell's centre: the first lies
    // straight to the right, the last straight below, as y grows upwards.
    EXPECT_NEAR((*menu)["children"].array[0]["x"].number, 300, 1);
    EXPECT_NEAR((*menu)["children"].array[3]["y"].number, -300, 1);

    // A tap away from the buttons folds the arc. The buttons stay in the dump with sx at 0, so the
    // test looks at that value and not for missing nodes.
    Json folded = play(open + "tap 600 700\nwait 0.5\ndump d.json\n");
    menus.clear();
    findAll(scene(folded), "CircularMenu", menus);
    for (const Json* m : menus) {
        if ((*m)["tag"].number == 200) {
            EXPECT_NEAR((*m)["children"].array[3]["sx"].number, 0, 1e-3);
        }
    }
    // The mask is hidden, not removed, when the arc folds; left visible, it would show that the
    // menu still counts as open.
    EXPECT_FALSE((*findFirst(scene(folded), "TouchMaskLayer"))["visible"].boolean);

    // The first button ("25") sits 300 units right of the cell's centre.
    Json game = play(open + "tap 396 " + std::to_string(kH - 0.5 * kCellH) + "\nwait 0.2\ndump d.json\n");
    // Either layer type is accepted as the started game.
    EXPECT_NE(findFirst(scene(game), "GameLayer") ? findFirst(scene(game), "GameLayer")
                                                  : findFirst(scene(game), "GameClassic"),
              nullptr);
    EXPECT_EQ(findFirst(scene(game), "GameSelectionLayer"), nullptr);
}

TEST_F(Game, FinishedBoardShowsNewBestAgainRestartsExitReturnsToItsPage) {
    // Relay, a stepping board: autoplay scores, then a row of taps across the
    // active row ends it on its first white tile, well before its ten seconds run out.
    const double rowY = 1.5 * (kH / 4);
    std::string sweep;
    // Taps the four column centres, x 96, 288, 480 and 672, at y 512, the middle of the second
    // quarter from the bottom. The tap that ends the game may be any of them, so the sweep need
    // not know where the tiles lie.
    for (int c = 0; c < 4; ++c) sweep += "tap " + std::to_string(96 + 192 * c) + " " + std::to_string(rowY) + "\nwait 0.3\n";
    const std::optional<std::string> open = openMode("Relay", -1);
    // openMode may find no way in; the script below dereferences it, so the test has to end here
    // in that case.
    ASSERT_TRUE(open);
    // Autoplay must be off before the sweep, or the bot would go on tapping between the sweep's
    // own taps. The last 1.5 s let the result screen come up.
    const std::string finish = *open + "wait 0.3\nautoplay on\nwait 2\n"
                               "autoplay off\nwait 0.5\n" + sweep + "wait 1.5\n";
    Json result = play(finish + "dump d.json\n");
    const Json* screen = findFirst(scene(result), "GameOver");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(hasText(*screen, "NEW BEST"));
    EXPECT_TRUE(storedBest(kModeRelay, -1)) << readFile(file("data/UserDefault.xml"));

    // The whole game is played again for each button, since a script runs from launch to its end.
    // This tap is on "again", the one at y 409 below it leaves for the selection.
    Json again = play(finish + "tap 384 519\nwait 0.3\ndump d.json\n");
    EXPECT_EQ(findFirst(scene(again), "GameOver"), nullptr);
    EXPECT_NE(findFirst(scene(again), "GameRelay"), nullptr);

    Json exit = play(finish + "tap 384 409\nwait 0.6\ndump d.json\n");
    const Json* page = findFirst(scene(exit), "GameSelectionLayer");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ((*page)["tag"].number, 101);
    // x 0 means the page has finished sliding in; the 0.6 s wait in the script allows for that.
    EXPECT_EQ((*page)["x"].number, 0);
    EXPECT_EQ(findFirst(scene(exit), "GameRelay"), nullptr);
}

TEST_F(Game, StartLinesOpenBuiltModesAsTheSelectionDoesAndRefuseTheRest) {
    struct Case {
        const char* line;
        const char* type; // the mode layer that runs, or null when the line must fail
        const char* error;
    } cases[] = {
        {"start Classic 2", "GameClassic", ""},
        {"start 18", "GameArcade", ""},
        {"start Amazing 8", "GameAmazing", ""},
        {"start Bogus", nullptr, "unknown mode \"Bogus\""},
        {"start Triple", "GameTriple", ""},
        {"start TrueColor 3", "GameColors", ""},
        {"start HeartBeat", "GameHeartbeat", ""},
        {"start Storm", "GameStorm", ""},
        {"start MagicCube", "GameMagicCube", ""},
        {"start Surprise 1", "GameSurprise", ""},
        {"start Classic 4", nullptr, "mode Classic has no sub-mode 4 (0 to 3)"},
        {"start Relay 1", nullptr, "mode Relay has no sub-mode 1 (only 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::filesystem::path script = writeScript("wait 4\n" + std::string(c.line) + "\nwait 0.2\ndump d.json\n");
        // Uses run() and not play(), because the refused lines need the exit code and the error
        // text.
        marovel::test::RunResult r = run({"--headless", "--size", "270x480", "--script", script.string()});
        if (!c.type) {
            EXPECT_NE(r.exitCode, 0);
            // The start line is the second of the script, after "wait 4", hence ":2:". The leading
            // newline in the search pins the message to the beginning of a line.
            EXPECT_NE(r.err.find("\n" + script.string() + ":2: " + c.error), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Json dump = readJson(file("d.json"));
        EXPECT_NE(findFirst(scene(dump), c.type), nullptr);
        EXPECT_EQ(findFirst(scene(dump), "StartupLayer"), nullptr);
    }
}

namespace {
/// The world box of the menu item below the result screen's menu `menuTag` with tag `itemTag`.
const Json* resultButton(const Json& scene, int menuTag, int itemTag) {
    std::vector<const Json*> menus;
    findAll(scene, "Menu", menus);
    for (const Json* menu : menus) {
        if ((*menu)["tag"].number != menuTag) continue;
        // Menu 10023 gives its first item whatever the tag, so itemTag counts only for other
        // menus. The pointer returned lies inside the dump.
        for (const Json& item : (*menu)["children"].array)
            if (item["tag"].number == itemTag || menuTag == 10023) return &item;
    }
    return nullptr;
}

bool overlap(const Json& a, const Json& b) {
    const auto& p = a["bbox"].array;
    const auto& q = b["bbox"].array;
    // A bbox holds left, bottom, width and height. The comparisons are strict, so boxes that
    // merely touch do not overlap: with [0, 0, 10, 10] and [10, 0, 10, 10], 10 < 10 fails.
    return p[0].number < q[0].number + q[2].number && q[0].number < p[0].number + p[2].number &&
           p[1].number < q[1].number + q[3].number && q[1].number < p[1].number + p[3].number;
}

std::string tapAt(const marovel::test::Point& p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
} // namespace

TEST_F(Game, AgainStaysOnTopAndTappableAtEveryFrameSizeAndMainActsOnce) {
    // A Classic run ended on a white tile of its first row, the result screen grown in.
    const double rowY = 1.5 * (kH / 4);
    std::string finish = "wait 4\nstart Classic 0\nwait 0.5\n";
    // Sweeps the whole row, so a white tile is hit wherever the black one lies.
    for (int c = 0; c < 4; ++c) finish += "tap " + std::to_string(96 + 192 * c) + " " + std::to_string(rowY) + "\nwait 0.1\n";
    finish += "wait 1.5\ndump d.json\n";
    // 200x356 is not quite 9:16: its design height is 1367.04 against kH's 1365.33, too little to
    // move the taps off their row.
    for (const char* size : {"135x240", "200x356", "270x480", "540x960"}) {
        SCOPED_TRACE(size);
        const Json result = play(finish, {"--size", size});
        const Json* again = resultButton(scene(result), 10023, 0);
        ASSERT_NE(again, nullptr);
        for (int item = 0; item < 3; ++item) {
            const Json* button = resultButton(scene(result), 10022, item);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(overlap(*again, *button)) << "button " << item << " covers again";
        }
        // The box comes from the first run, so the second must use the same size and repeat the
        // same script up to the tap. Its closing dump replaces the one that finish wrote.
        const Json restarted = play(finish + tapAt(marovel::test::centreOfBox(*again)) + "wait 0.3\ndump d.json\n", {"--size", size});
        EXPECT_EQ(findFirst(scene(restarted), "GameOver"), nullptr);
        EXPECT_EQ(findFirst(scene(restarted), "GameSelectionLayer"), nullptr);
        EXPECT_NE(findFirst(scene(restarted), "GameClassic"), nullptr);
    }
    // Two taps on "main" 0.1 s apart: one selection page comes, and it works.
    const Json result = play(finish);
    const std::string main = tapAt(marovel::test::centreOfBox(*resultButton(scene(result), 10022, 1)));
    const Json twice = play(finish + main + "wait 0.1\n" + main + "wait 1\ndump d.json\n");
    std::vector<const Json*> pages;
    findAll(scene(twice), "GameSelectionLayer", pages);
    // Two pages here would mean that the second tap opened another selection on top of the first.
    EXPECT_EQ(pages.size(), 1u);
    // A third run goes on to the next page: a single page that no longer reacts to taps would pass
    // the count above.
    const Json next = play(finish + main + "wait 0.1\n" + main + "wait 1\n" + kNext + "wait 0.5\ndump d.json\n");
    pages.clear();
    findAll(scene(next), "GameSelectionLayer", pages);
    bool page1Shown = false;
    for (const Json* p : pages) page1Shown |= (*p)["tag"].number == 100 && (*p)["x"].number == 0;
    EXPECT_TRUE(page1Shown);
}

TEST_F(Game, ThemeAndSettingsScreensLeadBackHome) {
    struct Case {
        const char* open;
        const char* back;
        const char* screen;
    } cases[] = {{"tap 576 194\n", "tap 20 682\n", "ThemeLayer"}, {"tap 192 194\n", "tap 384 136\n", "SettingLayer"}};
    for (const Case& c : cases) {
        Json there = play("wait 4\n" + std::string(c.open) + "wait 0.5\ndump d.json\n");
        EXPECT_NE(findFirst(scene(there), c.screen), nullptr);
        // Home must be gone while the other screen shows, so finding it again in the second run
        // proves that the back tap worked.
        EXPECT_EQ(findFirst(scene(there), "HomeLayer"), nullptr);
        Json back = play("wait 4\n" + std::string(c.open) + "wait 0.5\n" + c.back + "wait 0.5\ndump d.json\n");
        EXPECT_EQ(findFirst(scene(back), c.screen), nullptr) << c.screen;
        EXPECT_NE(findFirst(scene(back), "HomeLayer"), nullptr) << c.screen;
    }
}

// The phone sizes of the reference screen and above: splash, home, selection, the turned Reverse board and
// its result screen, each drawn at full size (a big stretched picture once crashed the software renderer).
class TallFrames : public Game, public ::testing::WithParamInterface<const char*> {};

TEST_P(TallFrames, EveryScreenOfAGameIsDrawn) {
    const std::string size = GetParam();
    // The shots are timed to the screens: 1 s falls within the splash, 4 s on home. The tapped
    // cell is the fifth row, third column, and "autoplay miss 3" makes the bot lose so that the
    // result screen comes.
    const std::string script = "wait 1\nscreenshot splash.png\nwait 3\nscreenshot home.png\n" + start() +
                               "wait 0.5\nscreenshot selection.png\n" + tapCell(4, 2) +
                               "wait 0.3\nautoplay miss 3\nwait 1\nscreenshot game.png\nwait 3\n"
                               "screenshot result.png\ndump d.json\n";
    // A full-size screenshot is encoded inside one frame: on a loaded machine that can outlast the default
    // ten-second watchdog without the run being stuck.
    Json dump = play(script, {"--size", size, "--watchdog", "60"});
    EXPECT_NE(findFirst(scene(dump), "GameOver"), nullptr) << "the game ended on its result screen";
    // stoi stops at the "x", so "1080x1920" gives 1080 and the part after it 1920.
    const int width = std::stoi(size), height = std::stoi(size.substr(size.find('x') + 1));
    for (const char* shot : {"splash.png", "home.png", "selection.png", "game.png", "result.png"}) {
        // Decoding the file also proves that the screenshot was written completely, not merely
        // created.
        SDL_Surface* picture = IMG_Load(file(shot).c_str());
        ASSERT_NE(picture, nullptr) << shot;
        EXPECT_EQ(picture->w, width) << shot;
        EXPECT_EQ(picture->h, height) << shot;
        SDL_FreeSurface(picture);
    }
}

// The size itself serves as the test's name; gtest takes letters, digits and underscores there, so
// a size written with "x" fits.
INSTANTIATE_TEST_SUITE_P(Sizes, TallFrames, ::testing::Values("1080x1920", "1440x2560"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Game, TheSeedDealsTheGame) {
    // Seeds 3 and 123 once dealt the same Classic board: a generator whose low bits cycle had only eight.
    const std::filesystem::path script =
        writeScript("wait 4\nstart Classic 0\nwait 0.5\nautoplay on\nwait 2\ndump d.json\n");
    auto game = [&](const char* seed) {
        marovel::test::RunResult r =
            run({"--headless", "--size", "270x480", "--seed", seed, "--script", script.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Every run writes the same d.json, so the text is taken out before the next seed
        // overwrites it.
        return readFile(file("d.json"));
    };
    const std::string first = game("3");
    // Checks that a Classic game was really running. Without this, dumps of some other screen
    // could agree for seed 3 and say nothing about the deal.
    ASSERT_NE(findFirst(scene(readJson(file("d.json"))), "GameClassic"), nullptr);
    // Compared as a truth value: a failure names the seed, not two whole dumps.
    EXPECT_TRUE(game("3") == first) << "the same seed gives the same game";
    EXPECT_TRUE(game("123") != first) << "seed 123 deals what seed 3 dealt";
}
