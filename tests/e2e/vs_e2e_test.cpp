// End-to-end: the two-player match in the real program. Two fingers play both boards at once, a wrong tap
// decides the match, the panels show the winner, "again" restarts both boards and "main" leaves nothing of
// the match behind; from its cell on the selection screen the bot plays a match to its panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::centreOfBox;
using marovel::test::collectVisibleTexts;
using marovel::test::findAll;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::Point;

namespace {

std::string line(const std::string& verb, const Point& p) {
    return verb + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

/// The two boards of the match in a dump: player one's (created first), then player two's.
std::vector<const Json*> boardsIn(const Json& dump) {
    std::vector<const Json*> boards;
    findAll(dump["scene"], "GameVSSubLayer", boards);
    return boards;
}

/// The centre of the shown tile tagged `tag` in the row a player taps now (row 1 of a board at rest lies
/// across the screen's middle, x = 384).
std::optional<Point> tileOfCurrentRow(const Json& board, int tag) {
    std::vector<const Json*> sprites;
    findAll(board, "Sprite", sprites);
    std::optional<Point> best;
    for (const Json* s : sprites) {
        if (!(*s)["visible"].boolean || (*s)["tag"].number != tag) continue;
        const Point c = centreOfBox(*s);
        if (std::fabs(c.x - 384) < 5) best = c;
    }
    return best;
}

/// The centre of a result panel's button: "again", or the row's item `index` (1 is "main").
std::optional<Point> panelButton(const Json& board, int menuTag, int index) {
    const Json* panel = findFirst(board, "GameOver");
    if (!panel) return std::nullopt;
    for (const Json& menu : (*panel)["children"].array) {
        if (menu["type"].string != "Menu" || menu["tag"].number != menuTag) continue;
        const auto& items = menu["children"].array;
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<int>(i) == index) return centreOfBox(items[i]);
    }
    return std::nullopt;
}

std::vector<std::string> shownTexts(const Json& node) {
    std::vector<std::string> texts;
    collectVisibleTexts(node, texts);
    return texts;
}

bool shows(const Json& node, const std::string& text) {
    const auto texts = shownTexts(node);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

int tappedTiles(const Json& board) {
    std::vector<const Json*> sprites;
    findAll(board, "Sprite", sprites);
    return static_cast<int>(std::count_if(sprites.begin(), sprites.end(), [](const Json* s) {
        return (*s)["visible"].boolean && ((*s)["tag"].number == -1 || (*s)["tag"].number == -2);
    }));
}

const fs::path kScreens = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens";

} // namespace

class Versus : public marovel::test::Runner {
protected:
    Json play(const std::string& script, const std::vector<std::string>& extra = {}) {
        return playSmallFrame(script + "dump d.json\n", extra);
    }
};

TEST_F(Versus, TwoFingersPlayBothBoardsThenAgainRestartsBothAndMainLeavesNothing) {
    std::string script = "wait 4\nstart VS\nwait 0.5\n";
    const Json fresh = play(script);
    auto boards = boardsIn(fresh);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(shownTexts(*boards[0]), std::vector<std::string>{"Start"});
    EXPECT_EQ(shownTexts(*boards[1]), std::vector<std::string>{"Start"});

    // Two fingers, one per board, down together, moved a little, lifted in the other order.
    const auto lowerBlack = tileOfCurrentRow(*boards[0], 1), upperBlack = tileOfCurrentRow(*boards[1], 1);
    ASSERT_TRUE(lowerBlack && upperBlack);
    script += line("down 1", *lowerBlack) + line("down 2", *upperBlack) +
              line("move 1", {lowerBlack->x + 4, lowerBlack->y}) + line("move 2", {upperBlack->x - 4, upperBlack->y}) +
              line("up 2", *upperBlack) + line("up 1", *lowerBlack) + "wait 0.5\n";
    const Json both = play(script);
    boards = boardsIn(both);
    EXPECT_EQ(tappedTiles(*boards[0]), 3) << "row 1's tapped tile, passed with its row";
    EXPECT_EQ(tappedTiles(*boards[1]), 3);
    EXPECT_TRUE(shownTexts(*boards[0]).empty()) << "Start hides on the first tap";

    // Player two taps a white tile: player one wins.
    const auto upperWhite = tileOfCurrentRow(*boards[1], 0);
    ASSERT_TRUE(upperWhite);
    script += line("tap", *upperWhite) + "wait 1.5\nscreenshot " + (kScreens / "VSPanels.png").string() + "\n";
    fs::create_directories(kScreens);
    const Json decided = play(script);
    boards = boardsIn(decided);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_TRUE(shows(*boards[0], "WIN!!"));
    EXPECT_TRUE(shows(*boards[1], "LOSE!!"));
    EXPECT_FALSE(shows(*boards[0], "LOSE!!"));

    // "again" on the winner's panel: both boards fresh, no panel left.
    const auto again = panelButton(*boards[0], 10023, 0);
    ASSERT_TRUE(again);
    const Json restarted = play(script + line("tap", *again) + "wait 0.5\n");
    auto fresh2 = boardsIn(restarted);
    ASSERT_EQ(fresh2.size(), 2u);
    for (const Json* board : fresh2) {
        EXPECT_EQ(findFirst(*board, "GameOver"), nullptr);
        EXPECT_EQ(shownTexts(*board), std::vector<std::string>{"Start"});
        EXPECT_EQ(tappedTiles(*board), 0);
    }

    // "main" on the loser's panel: the selection page, and nothing of the match in the scene.
    const auto main = panelButton(*boards[1], 10022, 1);
    ASSERT_TRUE(main);
    // A data folder of its own: the store then holds this one run's match alone.
    const Json left = play(script + line("tap", *main) + "wait 1\n", {"--data-dir", file("last").string()});
    EXPECT_NE(findFirst(left["scene"], "GameSelectionLayer"), nullptr);
    EXPECT_EQ(findFirst(left["scene"], "GameVS"), nullptr);
    EXPECT_TRUE(boardsIn(left).empty());
    EXPECT_EQ(findFirst(left["scene"], "GameOver"), nullptr);
    const std::string store = marovel::test::readFile(file("last") / "UserDefault.xml");
    EXPECT_NE(store.find("<int key=\"total_played_times\" value=\"1\"/>"), std::string::npos)
        << "two panels, one match: " << store;
    EXPECT_EQ(store.find(bestScoreKey(kModeVS, 0)), std::string::npos) << "a match keeps no best";
}

TEST_F(Versus, FromItsCellTheBotPlaysAMatchToTheWinnerPanels) {
    // Past the splash and START to the VS cell, found on the selection screen.
    const std::optional<std::string> open = openMode("VS", -1);
    ASSERT_TRUE(open) << "no VS cell";
    fs::create_directories(kScreens);
    const std::string script = *open + "wait 1\nautoplay on\nwait 1\nscreenshot " +
                               (kScreens / "VS.png").string() + "\nwait 2.5\n";
    const Json result = play(script);
    auto boards = boardsIn(result);
    ASSERT_EQ(boards.size(), 2u) << "the cell did not open the match";
    EXPECT_TRUE(shows(*boards[0], "WIN!!")) << "player one's bot is the quicker";
    EXPECT_TRUE(shows(*boards[1], "LOSE!!"));
    EXPECT_TRUE(shows(*boards[0], "VS Mode"));

    // `autoplay miss N`: player one taps a white tile after N black ones, so player two wins.
    const Json missed = play(*open + "wait 1\nautoplay miss 3\nwait 2\n");
    boards = boardsIn(missed);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_TRUE(shows(*boards[0], "LOSE!!"));
    EXPECT_TRUE(shows(*boards[1], "WIN!!"));
}
