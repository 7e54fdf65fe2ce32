// The two-player match: the layout of the turned boards, the 20-tile race, one decision however close the
// finish, the panels, the rematch of both boards, leaving the match, the keys and the bot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "MiniGameFixture.h"
#include "base/Log.h"
#include "GameSelectionLayer.h"
#include "game/AutoPlayer.h"
#include "game/GameLayer.h"
#include "game/GameVS.h"
#include "game/GameVSSubLayer.h"
#include "game/KeyLanes.h"
#include "game/TileRules.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "game/GameMode.h"

using namespace eng;

namespace {
bool sameColour(Color3B a, Color3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
} // namespace

// Every test starts with a running match and the bot's misses switched off. The three pointers are
// refreshed only by begin(), so a test that calls begin() again must not keep board or tile
// pointers from the match before.
class Versus : public test::MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        // The miss setting is static and outlives a test, so it is reset both here and in
        // TearDown. Otherwise the 5 set by the bot test would leak into later matches.
        AutoPlayer::setMissAfter(-1);
        begin();
    }
    void TearDown() override {
        AutoPlayer::setMissAfter(-1);
        MiniGameFixture::TearDown();
    }
    // Called again inside a test, this starts a new match, which is how a changed stored setting
    // reaches the boards. A failed ASSERT leaves only this function, but during SetUp it also
    // keeps the test body from running.
    void begin() {
        game = start<GameVS>(kModeVS);
        ASSERT_NE(game, nullptr);
        lower = game->lowerBoard;
        upper = game->upperBoard;
    }
    Vec2 worldOf(GameVSSubLayer* board, Vec2 inTileNode) { return board->tileNode->convertToWorldSpace(inTileNode); }
    // Looks the tile up afresh on each call, because the touchable tile changes with every correct
    // tap and the tile node slides. With no tile the failure is recorded and the origin returned,
    // so the test goes on without dereferencing null.
    Vec2 blackPoint(GameVSSubLayer* board) {
        Sprite* black = board->getTouchableTile(0);
        EXPECT_NE(black, nullptr);
        return black ? worldOf(board, black->getPosition()) : Vec2{};
    }
    /// `count` correct taps on `board` with `finger`, a frame apart.
    void tapBlack(GameVSSubLayer* board, int count, int finger = 0) {
        for (int i = 0; i < count; ++i) {
            tap(blackPoint(board), finger);
            step();
        }
    }
    // Null when the board has no child with the result tag, or when that child is not a GameOver.
    GameOver* panel(GameVSSubLayer* board) {
        return dynamic_cast<GameOver*>(board->getChildByTag(GameVSSubLayer::kResultTag));
    }
    // A missing panel or label gives an empty string, so a comparison with the expected text fails
    // readably. panelColour() has no such guard and needs a panel to be there.
    std::string panelText(GameVSSubLayer* board) {
        GameOver* p = panel(board);
        return p && p->scoreLabel ? p->scoreLabel->getString() : std::string();
    }
    Color3B panelColour(GameVSSubLayer* board) { return panel(board)->background->getColor(); }
    /// Player one taps all 20 and the last slide runs out: a decided match with its panels shown.
    void lowerWins() {
        tapBlack(lower, 20);
        step(30);
    }
    // Checks everything a run changes: panel, counters, flags, start label, the nine laid tiles
    // and the slide offset. The offset matters because a board with fresh tiles but an old offset
    // would show them out of place.
    bool freshBoard(GameVSSubLayer* board) {
        return !panel(board) && board->tappedCount == 0 && !board->started && !board->ended &&
               board->startLabel->isVisible() && board->activeTiles.size() == 9u &&
               board->getTouchableTile(0) != nullptr && board->mover->getPositionY() == 0;
    }
    // Depth-first search that tests the node itself before its children, so a match or a board is
    // found however deep it hangs.
    bool anyMatchNodeIn(Node* node) {
        if (dynamic_cast<GameVS*>(node) || dynamic_cast<GameVSSubLayer*>(node)) return true;
        for (const auto& child : node->getChildren())
            if (anyMatchNodeIn(child.get())) return true;
        return false;
    }

    GameVS* game = nullptr;
    GameVSSubLayer* lower = nullptr;
    GameVSSubLayer* upper = nullptr;
};

TEST_F(Versus, TwoTurnedBoardsFaceEachOtherAcrossTheBar) {
    // The 310 is the 150 left free at the bottom, 150 at the top and a 10 wide bar in the middle.
    // The two boards share the rest equally: a height of 1024 would give each (1024 - 310) / 2 =
    // 357.
    const float W = winSize().width, H = winSize().height, w = (H - 310) * 0.5f;
    EXPECT_FLOAT_EQ(lower->getRotation(), 90);
    EXPECT_FLOAT_EQ(upper->getRotation(), -90);
    // The boards are turned a quarter, so a board's own width runs along the screen's height and
    // its own height along the screen's width.
    EXPECT_FLOAT_EQ(lower->getContentSize().width, w);
    EXPECT_FLOAT_EQ(lower->getContentSize().height, W);
    // The lower board fills the strip from 150 to just below the middle, the upper one above it to H - 150.
    const Vec2 lowerFoot = lower->convertToWorldSpace({0, 0}), lowerFar = lower->convertToWorldSpace({w, W});
    EXPECT_NEAR(lowerFoot.x, 0, 0.01f);
    EXPECT_NEAR(lowerFoot.y, H * 0.5f - 5, 0.01f);
    EXPECT_NEAR(lowerFar.x, W, 0.01f);
    EXPECT_NEAR(lowerFar.y, 150, 0.01f);
    // The upper board is the mirror case: its own x runs up from the bar and its own y from right
    // to left, so both players have column 0 next to the bar.
    const Vec2 upperFoot = upper->convertToWorldSpace({0, 0}), upperFar = upper->convertToWorldSpace({w, W});
    EXPECT_NEAR(upperFoot.x, W, 0.01f);
    EXPECT_NEAR(upperFoot.y, H * 0.5f + 5, 0.01f);
    EXPECT_NEAR(upperFar.x, 0, 0.01f);
    EXPECT_NEAR(upperFar.y, H - 150, 0.01f);
    // Row 1's tiles lie across the screen's middle, one column of each board per third of its strip.
    const float tileWidth = w / 3;
    // With a height of 1024 a tile is 357 / 3 = 119 wide, so column 1 lies at 512 - 5 - 178.5 =
    // 328.5 on the lower board and at 512 + 5 + 178.5 = 695.5 on the upper.
    for (int column = 0; column < 3; ++column) {
        EXPECT_NEAR(lower->columnPoint(column)->x, 384, 0.01f);
        EXPECT_NEAR(lower->columnPoint(column)->y, H * 0.5f - 5 - (column + 0.5f) * tileWidth, 0.01f);
        EXPECT_NEAR(upper->columnPoint(column)->y, H * 0.5f + 5 + (column + 0.5f) * tileWidth, 0.01f);
    }
    for (GameVSSubLayer* board : {lower, upper}) {
        SCOPED_TRACE(board == lower ? "lower" : "upper");
        ASSERT_EQ(board->activeTiles.size(), 9u);
        // activeTiles is ordered row by row from the start row: indices 0 to 2 are the start
        // tiles, 3 to 5 row 1 and 6 to 8 row 2.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(board->activeTiles[i]->getTag(), kTileStart);
            EXPECT_TRUE(sameColour(board->activeTiles[i]->getColor(), {249, 231, 24}));
        }
        for (int row = 1; row < 3; ++row) {
            int black = 0;
            for (int i = 0; i < 3; ++i) black += board->activeTiles[row * 3 + i]->getTag() == kTileBlack;
            EXPECT_EQ(black, 1) << "row " << row;
        }
        EXPECT_EQ(board->freeTiles.size(), 9u) << "18 tiles pooled";
        EXPECT_TRUE(board->startLabel->isVisible());
        EXPECT_EQ(board->startLabel->getPosition(), board->getTouchableTile(0)->getPosition());
        EXPECT_FLOAT_EQ(board->moveDuration, 0.15f);
    }
}

TEST_F(Versus, TwoFingersPlayBothBoardsAtOnce) {
    // Two fingers down together, each on its own board, lifted in the other order.
    down(0, blackPoint(lower));
    down(1, blackPoint(upper));
    // Both counts have risen before either finger lifts: a tile is scored on touch down. The lifts
    // at the origin, off the tiles, therefore cost nothing.
    EXPECT_EQ(lower->tappedCount, 1);
    EXPECT_EQ(upper->tappedCount, 1);
    up(1, {0, 0});
    up(0, {0, 0});
    step(3);
    // One event carrying both fingers (as a phone reports simultaneous touches).
    downAtOnce({blackPoint(lower), blackPoint(upper)});
    EXPECT_EQ(lower->tappedCount, 2);
    EXPECT_EQ(upper->tappedCount, 2);
    EXPECT_TRUE(lower->started && upper->started);
    EXPECT_FALSE(lower->startLabel->isVisible());
    EXPECT_FALSE(game->decided);
}

TEST_F(Versus, TwentyTilesWinAndTheOtherBoardLoses) {
    // The finish must not exist one tap too early, so 18 and 19 taps are checked apart.
    tapBlack(lower, 18);
    EXPECT_EQ(lower->finishArea, nullptr);
    tapBlack(lower, 1);
    ASSERT_NE(lower->finishArea, nullptr) << "the 19th tap lays the green finish";
    EXPECT_TRUE(lower->finishArea->isVisible());
    // Row 0 is the start row and rows 1 to 20 hold the race's black tiles, which makes row 21 the
    // first one free for the finish.
    EXPECT_FLOAT_EQ(lower->finishArea->getPositionY(), 21 * lower->tileSize.height);
    EXPECT_TRUE(sameColour(lower->finishArea->getColor(), {83, 215, 105}));
    tap(blackPoint(lower));
    EXPECT_FALSE(lower->ended) << "the 20th tap slides two rows first";
    step(12);
    EXPECT_TRUE(lower->ended);
    EXPECT_TRUE(game->decided);
    // Nineteen taps move the board 19 rows and the last one moves it two, which makes 21 and
    // brings the finish row to where the start row was.
    EXPECT_FLOAT_EQ(lower->mover->getPositionY(), -21 * lower->tileSize.height) << "only green shows";
    EXPECT_EQ(panelText(lower), "WIN!!");
    EXPECT_EQ(panelText(upper), "LOSE!!");
    EXPECT_TRUE(sameColour(panelColour(lower), {10, 10, 220}));
    EXPECT_TRUE(sameColour(panelColour(upper), {252, 62, 57}));
    EXPECT_FLOAT_EQ(panel(lower)->getContentSize().width, lower->getContentSize().width) << "the panel fits the board";
    // The fallback of -1 comes back only if nothing was stored under the key, so this shows that
    // no score was written.
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeVS, 0), -1), -1) << "a match keeps no best";
}

TEST_F(Versus, AWhiteTileLosesAtOnceEvenBeforeTheRunStarts) {
    const int black = lower->touchableColumn();
    // Each row has one black tile, so the next column, wrapping from 2 to 0, is white.
    tap(*lower->columnPoint((black + 1) % 3));
    EXPECT_TRUE(lower->ended);
    EXPECT_FALSE(lower->started);
    EXPECT_EQ(panelText(lower), "LOSE!!");
    EXPECT_EQ(panelText(upper), "WIN!!");
    // The lost board takes no more touches; the winner's board is not stopped.
    tap(blackPoint(lower));
    EXPECT_EQ(lower->tappedCount, 0);
    tapBlack(upper, 1);
    EXPECT_EQ(upper->tappedCount, 1);
}

TEST_F(Versus, BothFinishingInOneFrameIsDecidedOnceByTheFirstReport) {
    std::vector<GameVSSubLayer*> reports;
    // Each callback is wrapped: the init capture keeps a copy of the match's own one, and the
    // wrapper notes the board before passing the report on. The match behaves as usual while the
    // test learns the order of reports.
    for (GameVSSubLayer* board : {lower, upper})
        board->endCallback = [&, original = board->endCallback](GameVSSubLayer* b, bool won) {
            reports.push_back(b);
            original(b, won);
        };
    // Nineteen shared touches keep the boards level. The twentieth is sent outside the loop so
    // that its slide can be followed separately.
    for (int i = 0; i < 19; ++i) {
        downAtOnce({blackPoint(lower), blackPoint(upper)});
        step();
    }
    downAtOnce({blackPoint(lower), blackPoint(upper)}); // both last taps in one event: both slides end together
    step(12);
    ASSERT_EQ(reports.size(), 2u) << "both boards won";
    EXPECT_TRUE(lower->ended && upper->ended);
    // The winner is taken from the recorded order, so the test does not depend on which board is
    // updated first.
    GameVSSubLayer* first = reports[0];
    GameVSSubLayer* second = reports[1];
    EXPECT_EQ(panelText(first), "WIN!!");
    EXPECT_EQ(panelText(second), "LOSE!!") << "the second report changes nothing";
    // panel() finds a single child by tag and would hide a second panel on the same board, so the
    // children are counted directly.
    int panels = 0;
    for (GameVSSubLayer* board : {lower, upper})
        for (const auto& child : board->getChildren()) panels += dynamic_cast<GameOver*>(child.get()) != nullptr;
    EXPECT_EQ(panels, 2) << "one panel per board";
}

TEST_F(Versus, ATouchDuringTheLastSlideCompletesAtOnceAndReportsOnce) {
    int reports = 0;
    lower->endCallback = [&, original = lower->endCallback](GameVSSubLayer* b, bool won) {
        ++reports;
        original(b, won);
    };
    // tapBlack() steps just one frame after the last tap, so the two-row slide is still running
    // and the board has not ended yet.
    tapBlack(lower, 20);
    EXPECT_FALSE(lower->ended);
    tap({384, 300}); // anywhere on the board: nothing is left to tap
    EXPECT_TRUE(lower->ended);
    EXPECT_EQ(reports, 1);
    // The early touch must also jump the board to its final offset, not just mark it as ended.
    EXPECT_FLOAT_EQ(lower->mover->getPositionY(), -21 * lower->tileSize.height);
    step(30); // the slide's own completion finds the board ended
    EXPECT_EQ(reports, 1);
    EXPECT_FLOAT_EQ(lower->mover->getPositionY(), -21 * lower->tileSize.height);
}

TEST_F(Versus, NearMissesAreForgivenOnlyWhileTheAllowanceLasts) {
    const Size tile = lower->tileSize;
    Sprite* black = lower->getTouchableTile(0);
    const Vec2 centre = black->getPosition();
    // Half a tile above the black tile still hits it.
    tap(worldOf(lower, centre + Vec2{0, tile.height * 0.49f}));
    EXPECT_EQ(lower->tappedCount, 1);
    step(12);

    // A fifth of a tile into the neighbour: forgiven while the allowance lasts, then a wrong tap.
    black = lower->getTouchableTile(0);
    // Column centres lie at 0.5, 1.5 and 2.5 tile widths. The touch goes right from the first two
    // columns and left from the last, so it always lands on a neighbour and never off the board.
    const float side = black->getPositionX() < tile.width * 2 ? 1.0f : -1.0f;
    // The tile's edge is 0.5 widths from its centre, so 0.7 reaches 0.2 into the neighbour.
    const Vec2 beside = black->getPosition() + Vec2{side * tile.width * 0.7f, 0};
    // Both numbers are set by hand so that the outcome does not depend on earlier taps: none used
    // of one allowed is forgiven, none used of none allowed is not.
    lower->nearMisses = 0;
    lower->nearMissAllowance = 1;
    tap(worldOf(lower, beside));
    EXPECT_EQ(lower->tappedCount, 2);
    EXPECT_FALSE(lower->ended);
    step(12);

    black = lower->getTouchableTile(0);
    const float side2 = black->getPositionX() < tile.width * 2 ? 1.0f : -1.0f;
    lower->nearMisses = 0;
    lower->nearMissAllowance = 0; // as after a reload: the first near miss is never forgiven
    tap(worldOf(lower, black->getPosition() + Vec2{side2 * tile.width * 0.7f, 0}));
    EXPECT_EQ(lower->tappedCount, 2);
    EXPECT_TRUE(lower->ended) << "it lands on the white neighbour";
}

TEST_F(Versus, AgainOnEitherPanelRestartsBothBoards) {
    for (bool onWinner : {true, false}) {
        SCOPED_TRACE(onWinner ? "winner's panel" : "loser's panel");
        begin();
        // The losing board gets four taps first, so the rematch has to reset a board stopped in
        // the middle of its run as well as a finished one.
        tapBlack(upper, 4);
        lowerWins();
        ASSERT_TRUE(game->decided);
        step(90); // the panels have come in and take touches
        panel(onWinner ? lower : upper)->again(nullptr);
        step();
        EXPECT_FALSE(game->decided);
        EXPECT_TRUE(freshBoard(lower));
        EXPECT_TRUE(freshBoard(upper));
        // A new match runs on both boards.
        tapBlack(lower, 1);
        tapBlack(upper, 1, 1);
        EXPECT_EQ(lower->tappedCount, 1);
        EXPECT_EQ(upper->tappedCount, 1);
    }
}

TEST_F(Versus, AMatchIsOnePlayedGame) {
    KeyValueStore& store = KeyValueStore::instance();
    lowerWins();
    step(90);
    EXPECT_EQ(store.getIntegerForKey("total_played_times", 0), 1) << "two panels, one match";
    panel(upper)->again(nullptr);
    step();
    // The second match ends by a wrong tap, so the count is checked for both ways a match can be
    // decided.
    tap(*upper->columnPoint((upper->touchableColumn() + 1) % 3)); // player two loses at once
    step(90);
    EXPECT_EQ(store.getIntegerForKey("total_played_times", 0), 2);
}

// The closing event carries no expectation of its own: a listener left registered by the removed
// match would be called there, after its node has gone.
TEST_F(Versus, MainLeavesNothingOfTheMatchBehind) {
    lowerWins();
    step(90);
    panel(upper)->exit(nullptr);
    layer_ = nullptr; // the match removes itself
    step(60);
    EXPECT_FALSE(anyMatchNodeIn(scene_)) << "the whole match slid out, not one board";
    bool selection = false;
    for (const auto& child : scene_->getChildren()) selection |= dynamic_cast<GameSelectionLayer*>(child.get()) != nullptr;
    EXPECT_TRUE(selection);
    // The boards' and the match's listeners left with them.
    Director::instance().getEventDispatcher().dispatchCustomEvent("GameReload", nullptr);
}

TEST_F(Versus, BlackTilesTakeThePaletteOrTheDefaultBlack) {
    struct Case {
        const char* stored;
        std::vector<Color3B> allowed;
    } cases[] = {{"", {{32, 32, 32}}}, {"255,65280", {{0, 0, 255}, {0, 255, 0}}}};
    // The stored palette is a comma-separated list of decimal colours with blue in the lowest
    // byte: 255 is {0, 0, 255}, and 65280, which is 255 * 256, is {0, 255, 0}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        KeyValueStore::instance().setStringForKey("SelectedColorKey", c.stored);
        begin();
        std::set<int> seen;
        // Fifteen tiles stay short of the 20 that would end the match, so there is always a next
        // black tile to read.
        for (int i = 0; i < 15; ++i) {
            const Color3B colour = lower->getTouchableTile(0)->getColor();
            int match = -1;
            for (size_t k = 0; k < c.allowed.size(); ++k)
                if (sameColour(colour, c.allowed[k])) match = static_cast<int>(k);
            EXPECT_GE(match, 0);
            seen.insert(match);
            tapBlack(lower, 1);
        }
        EXPECT_EQ(seen.size(), c.allowed.size()) << "every palette colour comes up";
    }
}

TEST(TileRules, EverySixthBlackTileIsForcedOffTheLastForcedColumn) {
    eng::Random::shared().reseed(11);
    // nextBlackColumn() updates counter and lastForced in place, so the test keeps its own
    // previousForced to compare with. At call 6 that is still -1 and any column passes; from call
    // 12 on the check has force.
    int counter = 0, lastForced = -1, previousForced = -1;
    for (int call = 1; call <= 600; ++call) {
        const int column = tiles::nextBlackColumn(3, 5, counter, lastForced);
        ASSERT_GE(column, 0);
        ASSERT_LT(column, 3);
        if (call % 6 == 0) {
            EXPECT_NE(column, previousForced) << "call " << call;
            EXPECT_EQ(lastForced, column);
            EXPECT_EQ(counter, 0);
            previousForced = column;
        }
    }
}

TEST_F(Versus, ADamagedScrollSpeedFallsBackToTheDefault) {
    struct Case {
        float stored;
        float duration;
    } cases[] = {{2.0f, 0.3f}, {0.0f, 0.15f}, {-1.0f, 0.15f}, {std::numeric_limits<float>::infinity(), 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The value is stored before begin() because the new boards take their slide time from it.
        // A stored 2.0 doubles the default 0.15 to 0.3, while zero, a negative and an infinite
        // value are refused.
        KeyValueStore::instance().setFloatForKey("tiles_movement", c.stored);
        begin();
        EXPECT_FLOAT_EQ(lower->moveDuration, c.duration);
    }
}

TEST_F(Versus, EachPlayerHasThreeKeys) {
    EXPECT_EQ(game->laneKeys(), "asdjkl");
    KeyLanes keys;
    // Player one's key of the black column, then player two's.
    const char lowerKey = "asd"[lower->touchableColumn()];
    // The board's column picks the key within the player's group of three: column 1 is 's' for
    // player one and 'k' for player two. The two presses then overlap, as with two people at one
    // keyboard.
    const char upperKey = "jkl"[upper->touchableColumn()];
    keys.press(lowerKey);
    keys.press(upperKey);
    keys.release(lowerKey);
    keys.release(upperKey);
    EXPECT_EQ(lower->tappedCount, 1);
    EXPECT_EQ(upper->tappedCount, 1);
    // A stored group of its own holds; a broken one falls back to the default.
    struct Case {
        const char* stored;
        const char* used;
    } cases[] = {{"qweuio", "qweuio"}, {"qwe", "asdjkl"}, {"qqeuio", "asdjkl"}};
    // No new match is started between the cases, so laneKeys() has to take up a changed binding
    // during play. "qwe" is refused for having three keys instead of six, "qqeuio" for using q
    // twice.
    for (const Case& c : cases) {
        KeyValueStore::instance().setStringForKey(KeyLanes::kTwoPlayerKey, c.stored);
        EXPECT_EQ(game->laneKeys(), c.used) << c.stored;
    }
}

TEST_F(Versus, ABrokenStoredBindingIsLoggedOnceEscapedAndCut) {
    // A control sequence, a line break and a million letters in one value: printed raw, it could
    // clear a terminal, fake a log line of its own and flood the log.
    const std::string stored = "\x1b[2J\nforged line" + std::string(1 << 20, 'q');
    KeyValueStore::instance().setStringForKey(KeyLanes::kTwoPlayerKey, stored);
    eng::LogCapture capture;
    // The binding is asked for 50 times, as with repeated key presses, and must fall back each
    // time while the complaint is logged just once.
    for (int press = 0; press < 50; ++press) EXPECT_EQ(game->laneKeys(), "asdjkl");
    const std::string& text = capture.text();
    size_t told = 0;
    for (size_t at = text.find("KeyLanes: the binding"); at != std::string::npos; at = text.find("KeyLanes: the binding", at + 1))
        ++told;
    EXPECT_EQ(told, 1u);
    EXPECT_TRUE(capture.contains("\"\\x1b[2J\\nforged line")) << text.substr(0, 200);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_LT(text.size(), 2000u);
}

TEST_F(Versus, TheBotPlaysAMatchToItsEndAndAsksForARematch) {
    AutoPlayer player;
    // The frame limit turns a bot that gets stuck into a failed assertion instead of an endless
    // loop.
    for (int frame = 0; frame < 600 && !game->decided; ++frame) {
        player.step();
        step();
    }
    ASSERT_TRUE(game->decided);
    EXPECT_EQ(lower->tappedCount, 20) << "player one is the quicker bot";
    EXPECT_EQ(panelText(lower), "WIN!!");
    // decided goes back to false when a rematch starts, so leaving this loop early means the bot
    // asked for one by itself.
    for (int frame = 0; frame < 300 && game->decided; ++frame) {
        player.step();
        step();
    }
    EXPECT_FALSE(game->decided) << "the rematch";

    begin();
    // Player one now makes five correct taps and then a wrong one, which decides the match for
    // player two.
    AutoPlayer::setMissAfter(5);
    for (int frame = 0; frame < 600 && !game->decided; ++frame) {
        player.step();
        step();
    }
    EXPECT_EQ(lower->tappedCount, 5);
    EXPECT_EQ(panelText(lower), "LOSE!!");
    EXPECT_EQ(panelText(upper), "WIN!!");
}

TEST_F(Versus, TheBotsMatchesFallAtTheSameGameTimesAtEveryRate) {
    // Each decision starts the next wait, and a rematch the next match: a bot that counts frames, or a
    // wait that starts from the frame a result fell in, shifts every later match at another rate.
    auto decisions = [this](double hz) {
        begin();
        AutoPlayer player;
        const float dt = static_cast<float>(1 / hz);
        std::vector<double> times;
        double time = 0;
        // The limit is 30 seconds of game time at any rate, 1800 frames at 60 Hz, and the run
        // stops sooner once six decisions are recorded.
        for (int frame = 0; frame < 30 * hz && times.size() < 6; ++frame) {
            // Read before the bot moves, because a wrong tap can decide the match inside
            // player.step() itself. Only the change from undecided to decided is recorded, so a
            // result that stays on screen counts once.
            const bool before = game->decided;
            player.step();
            step(1, dt);
            time += dt;
            if (!before && game->decided) times.push_back(time);
        }
        return times;
    };
    const std::vector<double> at60 = decisions(60);
    ASSERT_EQ(at60.size(), 6u);
    for (const double hz : {90.0, 120.0, 144.0}) {
        const std::vector<double> other = decisions(hz);
        ASSERT_EQ(other.size(), at60.size()) << hz << " Hz";
        // A decision is seen only at the end of a frame, so each run may be late by up to one of
        // its own frames: at 120 Hz 0.0167 + 0.0083 = 0.025 seconds. The allowance is the same for
        // all six matches, so a drift that adds up fails.
        for (size_t i = 0; i < other.size(); ++i)
            EXPECT_NEAR(other[i], at60[i], 1 / 60.0 + 1 / hz) << hz << " Hz, match " << i;
    }
}
