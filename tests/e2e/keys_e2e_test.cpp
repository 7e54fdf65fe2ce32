// End-to-end: keyboard lanes. A key press lands where a finger on its column's tile of the active row would,
// so a session played with keys ends exactly as the same session played with taps; a binding changed in
// the store holds across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::centreOfBox;
using marovel::test::findAll;
using marovel::test::Json;
using marovel::test::Point;
using marovel::test::readFile;

namespace {

struct LaneBoard {
    const char* name;
    const char* start;   // the script line opening the mode
    int columns;
    const char* keys;    // the lane keys, left to right
    const char* storeLine; // a binding written into the store first ("" for the defaults)
};

const LaneBoard kBoards[] = {
    {"FourColumns", "start Classic 1", 4, "dfjk", ""},
    {"SixColumns", "start Triple", 6, "sdfjkl", ""},
    {"FourColumnsRebound", "start Classic 1", 4, "qwer", "KeyLanes4=qwer"},
};

class KeyLanes : public marovel::test::CaseRunner<LaneBoard> {
protected:
    /// Where a finger taps the lowest black tile still to tap (tag 1) in dump `name`.
    std::optional<Point> lowestBlackTile(const std::string& name) {
        Json dump = readJsonFile(name);
        std::vector<const Json*> sprites;
        findAll(dump["scene"], "Sprite", sprites);
        std::optional<Point> lowest;
        for (const Json* s : sprites) {
            if ((*s)["tag"].number != 1 || !(*s)["visible"].boolean) continue;
            Point p = centreOfBox(*s);
            const double top = (*s)["bbox"].array[1].number + (*s)["bbox"].array[3].number;
            if (top <= 1) continue; // scrolled away
            p.y = std::max(p.y, 1.0); // a finger presses the part still on screen
            if ( (!lowest || p.y < lowest->y - 1 || (std::abs(p.y - lowest->y) <= 1 && p.x < lowest->x))) lowest = p;
        }
        return lowest;
    }
    void writeStore(const std::string& line) {
        if (line.empty()) return;
        const auto eq = line.find('=');
        std::filesystem::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "UserDefault.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefault version=\"1\">\n    <string key=\""
            << line.substr(0, eq) << "\" value=\"" << line.substr(eq + 1) << "\"/>\n</userDefault>\n";
    }
};

TEST_P(KeyLanes, AKeySessionEndsAsTheSameTapsDo) {
    const LaneBoard& board = GetParam();
    writeStore(board.storeLine);
    const double laneWidth = 768.0 / board.columns;
    std::string keys = std::string(board.start) + "\nwait 1\n", taps = keys;
    for (int step = 0; step < 8; ++step) {
        ASSERT_EQ(runScript(keys + "dump d.json\n", "--seed 5"), 0) << errors();
        const std::optional<Point> tile = lowestBlackTile("d.json");
        ASSERT_TRUE(tile) << "step " << step;
        const int lane = static_cast<int>(tile->x / laneWidth);
        keys += std::string("key ") + board.keys[lane] + "\nwait 0.1\n";
        taps += "tap " + std::to_string(tile->x) + " " + std::to_string(tile->y) + "\nwait 0.1\n";
    }
    // One wrong key at the end: a white tile ends the run, as a finger on it does.
    ASSERT_EQ(runScript(keys + "dump d.json\n", "--seed 5"), 0) << errors();
    const std::optional<Point> next = lowestBlackTile("d.json");
    ASSERT_TRUE(next);
    const int wrong = (static_cast<int>(next->x / laneWidth) + 1) % board.columns;
    const double wrongX = (wrong + 0.5) * laneWidth;
    keys += std::string("key ") + board.keys[wrong] + "\nwait 2\ndump end.json\n";
    taps += "tap " + std::to_string(wrongX) + " " + std::to_string(next->y) + "\nwait 2\ndump end.json\n";

    std::filesystem::remove_all(dir_ / "data"); // the probing runs may have stored a best already
    writeStore(board.storeLine);
    ASSERT_EQ(runScript(keys, "--seed 5"), 0) << errors();
    const std::string keyDump = readFile(dir_ / "end.json"), keyStore = readFile(dir_ / "data" / "UserDefault.xml");
    std::filesystem::rename(dir_ / "end.json", dir_ / "keys_end.json"); // kept for a look when they differ
    std::filesystem::rename(dir_ / "script.txt", dir_ / "keys.txt");
    std::filesystem::remove_all(dir_ / "data");
    writeStore(board.storeLine);
    ASSERT_EQ(runScript(taps, "--seed 5"), 0) << errors();
    EXPECT_TRUE(keyDump == readFile(dir_ / "end.json")) << "the final dumps differ (keys_end.json and end.json in " << dir_ << ")";
    EXPECT_EQ(keyStore, readFile(dir_ / "data" / "UserDefault.xml"));
    EXPECT_NE(keyDump.find("GameOver"), std::string::npos) << "the wrong key should end the run";
}

// Space on a one-touch game (no lanes): its own suite, a case per one-touch game.
class SpaceKey : public marovel::test::CaseRunner<LaneBoard> {};

TEST_P(SpaceKey, TouchesAsATapDoes) {
    // The same frames each: a key press, a tap, and one idle frame in their place.
    const std::string flights[] = {"key space", "tap 384 682.667", "wait 0.0167"};
    std::string dumps[3];
    for (int i = 0; i < 3; ++i) {
        std::filesystem::remove_all(dir_ / "data");
        std::string script = std::string(GetParam().start) + "\nwait 0.5\n";
        for (int n = 0; n < 4; ++n) script += flights[i] + "\nwait 0.3\n";
        ASSERT_EQ(runScript(script + "dump end.json\n", "--seed 5"), 0) << errors();
        dumps[i] = readFile(dir_ / "end.json");
    }
    EXPECT_TRUE(dumps[0] == dumps[1]) << "a space key and a tap play differently";
    EXPECT_FALSE(dumps[0] == dumps[2]) << "the space key did nothing";
}

INSTANTIATE_TEST_SUITE_P(Boards, KeyLanes, ::testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.name); });
const LaneBoard kOneTouchGames[] = {
    {"Flappy", "start Flappy", 0, "", ""},
    {"Swing", "start Swing 0", 0, "", ""},
    {"MagicCube", "start MagicCube", 0, "", ""},
    {"JumpingSingle", "start Jumping 0", 0, "", ""},
};
INSTANTIATE_TEST_SUITE_P(OneTouch, SpaceKey, ::testing::ValuesIn(kOneTouchGames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
