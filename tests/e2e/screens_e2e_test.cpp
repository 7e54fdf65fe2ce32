// End-to-end: the colour theme and settings screens, the overlay node and the analytics log, from the
// home screen of the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::collectTexts;
using marovel::test::findAll;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::readFile;
using marovel::test::Runner;

namespace {

// Pieces of script that the tests join in order. Each ends in a wait, so that the next tap meets
// the screen the previous one led to.
const std::string kHome = "wait 4\n";
const std::string kOpenTheme = "tap 576 194\nwait 0.5\n";
const std::string kThemeBack = "tap 20 682\nwait 0.5\n";
const std::string kOpenSettings = "tap 192 194\nwait 0.5\n";
const std::string kSoundBar = "tap 384 683\nwait 0.1\n";

// Swatches stand 100 units apart from x = 45, so swatch 0 is tapped at 45 and swatch 3 at 345.
std::string tapSwatch(int i) { return "tap " + std::to_string(100 * i + 45) + " 65\nwait 0.1\n"; }

class Screens : public Runner {
protected:
    Json play(const std::string& script, const std::vector<std::string>& extra = {}) { return playSmallFrame(script, extra); }
    // Replaces the whole store file with these entries, so it has to be called before the run that
    // should load them.
    void storeBefore(const std::string& entries) {
        std::filesystem::create_directories(file("data"));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a program is started.
        std::ofstream(file("data/UserDefault.xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefault version=\"1\">\n" << entries << "</userDefault>\n";
    }
    std::string store() { return readFile(file("data/UserDefault.xml")); }
    /// The colours of the black tiles (tag 1) of the board in a dump.
    static std::set<std::vector<double>> blackTileColours(const Json& dump) {
        // A set, so many tiles of one colour leave a single entry. A dump without a board gives an
        // empty set, which callers must rule out before looping over it.
        std::set<std::vector<double>> colours;
        const Json* board = findFirst(dump["scene"], "GameRelay");
        if (!board) return colours;
        std::vector<const Json*> sprites;
        findAll(*board, "Sprite", sprites);
        for (const Json* s : sprites) {
            // Hidden sprites are left out as well, so the colours are those of tiles shown at the
            // time of the dump.
            if ((*s)["tag"].number != 1 || !(*s)["visible"].boolean) continue;
            std::vector<double> c;
            for (const Json& v : (*s)["color"].array) c.push_back(v.number);
            colours.insert(c);
        }
        return colours;
    }
    std::vector<std::string> analyticsLines() {
        std::vector<std::string> lines;
        std::ifstream in(file("data/analytics.log"));
        // Drops the text up to the first space. In a line without a space find gives npos, npos +
        // 1 is 0, and the line is kept whole.
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
};

} // namespace

TEST_F(Screens, ChosenThemeColoursColourTheNextBoardAndAreStoredAsTheirCodes) {
    // Swatches 0 (81, 102, 86) and 3 (255, 102, 0).
    // Then START and Relay, a tile board.
    const std::string themed = kHome + kOpenTheme + tapSwatch(0) + tapSwatch(3) + kThemeBack;
    // startTap and chooseMode can fail, so each result is asserted before it is used. The text
    // from chooseMode is itself a script, extended below and played from launch.
    const std::optional<std::string> start = startTap();
    ASSERT_TRUE(start);
    const std::optional<std::string> board = chooseMode(themed + *start + "wait 0.5\n", "Relay", -1);
    ASSERT_TRUE(board);
    Json game = play(*board + "wait 0.5\ndump d.json\n");
    // A colour is stored as red * 65536 + green * 256 + blue with a comma after each: (81, 102,
    // 86) is 5308416 + 26112 + 86 = 5334614, and (255, 102, 0) is 16711680 + 26112 = 16737792.
    EXPECT_NE(store().find("<string key=\"SelectedColorKey\" value=\"5334614,16737792,\"/>"), std::string::npos)
        << store();
    const auto colours = blackTileColours(game);
    ASSERT_FALSE(colours.empty());
    for (const auto& c : colours)
        EXPECT_TRUE(c == (std::vector<double>{81, 102, 86}) || c == (std::vector<double>{255, 102, 0}))
            << c[0] << "," << c[1] << "," << c[2];
}

TEST_F(Screens, AStoredListWithARepeatAndAnEleventhEntryLoadsCleanly) {
    // Entry 10's colour twice (entry 33 is the same colour), then ten more palette colours and some damage.
    storeBefore("    <string key=\"SelectedColorKey\" value=\"16757248,16757248,5334614,8293495,12561541,16737792,"
                "15027200,10494720,8992030,8997888,12549120,15045888,15395328,abc,\"/>\n");
    // The dump is taken while the theme screen is open, and the script then goes back, so the
    // store checked at the end is that of a run which opened and left the screen.
    Json theme = play(kHome + kOpenTheme + "dump d.json\n" + kThemeBack);
    const Json* layer = findFirst(theme["scene"], "ThemeLayer");
    ASSERT_NE(layer, nullptr);
    int shownSegments = 0;
    std::vector<const Json*> sprites;
    findAll(*layer, "Sprite", sprites);
    // Tags 990 to 999 are counted when visible, which makes ten the full number of segments.
    for (const Json* s : sprites)
        if ((*s)["tag"].number >= 990 && (*s)["tag"].number <= 999 && (*s)["visible"].boolean) ++shownSegments;
    EXPECT_EQ(shownSegments, 10);
    // The repeated 16757248 is kept once and the list stops at ten colours, so 15045888, 15395328
    // and "abc" are gone. The order is otherwise that of the stored list.
    EXPECT_NE(store().find("value=\"16757248,5334614,8293495,12561541,16737792,15027200,10494720,8992030,8997888,"
                           "12549120,\"/>"),
              std::string::npos)
        << store();
}

TEST_F(Screens, SettingsBarsShowTheirTextsAndTheSoundCycleIsHeardAndStored) {
    Json settings = play(kHome + kOpenSettings + kSoundBar + kSoundBar + "dump d.json\n", {"--audio-log", "audio.txt"});
    std::vector<std::string> texts;
    collectTexts(*findFirst(settings["scene"], "SettingLayer"), texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Back", "Contact Us: feedback@example.com", "Sound: Typewriter", "Rate",
                                               "More Games"}));
    // Two taps on the sound bar lead to "Typewriter" on the screen, which is stored as 3.
    EXPECT_NE(store().find("<int key=\"SOUND\" value=\"3\"/>"), std::string::npos) << store();
    const std::string audio = readFile(file("audio.txt"));
    // The leading space ties the match to the start of a file name. Both are first occurrences, so
    // the comparison below shows that the cycle passed the default tap sound before the
    // typewriter.
    const size_t defaultTap = audio.find(" touch.m4a"), typewriterTap = audio.find(" typewriter.wav");
    EXPECT_NE(defaultTap, std::string::npos) << audio;
    EXPECT_NE(typewriterTap, std::string::npos) << audio;
    EXPECT_LT(defaultTap, typewriterTap);
}

TEST_F(Screens, TheOverlayNodeIsThereFromLaunch) {
    Json dump = play("wait 0.1\ndump d.json\n");
    ASSERT_TRUE(dump.has("overlay"));
    EXPECT_EQ(dump["overlay"]["type"].string, "Node");
    // The overlay spans the game's design width of 768 units.
    EXPECT_NEAR(dump["overlay"]["w"].number, 768, 1e-3);
}

TEST_F(Screens, AnalyticsStartsAfterTheSplashAndHearsBackgroundAndForeground) {
    play("wait 0.1\ndump d.json\n");
    EXPECT_TRUE(analyticsLines().empty()) << "nothing before 0.2 s";
    // A fresh launch that lives past the 0.2 s mark. The full list is compared, so an event too
    // many or out of order fails as well.
    play("wait 1\nbackground\nforeground\nwait 0.1\ndump d.json\n");
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{"start 360_Store", "log on", "background", "foreground"}));
}
