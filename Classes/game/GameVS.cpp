#include "game/GameVS.h"

#include <cmath>

#include "GameOver.h"
#include "game/AutoPlayer.h"
#include "game/AutoplayInput.h"
#include "game/GameVSSubLayer.h"
#include "game/KeyLanes.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "scene/Scene.h"
#include "text/Label.h"
#include "ui/Menu.h"

using namespace eng;

namespace {
GameOver* panelOf(GameVSSubLayer& board) {
    return dynamic_cast<GameOver*>(board.getChildByTag(GameVSSubLayer::kResultTag));
}

constexpr float kBarHeight = 10;
constexpr float kMargin = 150; // free strip at each short end of the screen
// The bot's pace per board, in 60 Hz frames: player one taps faster, so a match between two bots has a winner.
constexpr int kLowerInterval = 6, kUpperInterval = 9;
// 60 Hz frames the bot looks at the panels before it asks for a rematch (they take 1.25 s to come in).
constexpr int kRematchFrames = 120;
// Frame steps summed in floats land a hair off a whole count of 60 Hz frames.
constexpr double kClockSlack = 1e-3;

/// "again" on a board's panel, in world space, once the panel takes touches; else nothing.
std::optional<Vec2> againPoint(GameVSSubLayer& board) {
    GameOver* panel = panelOf(board);
    if (!panel) return std::nullopt;
    auto* menu = dynamic_cast<Menu*>(panel->getChildByTag(GameOver::kAgainMenuTag));
    if (!menu || !menu->isEnabled()) return std::nullopt;
    return panel->convertToWorldSpace(menu->getPosition());
}
} // namespace

GameVS* GameVS::create() { return createAutoreleased<GameVS>(); }

GameVS::GameVS() : MiniGameLayer(0) { mode = kModeVS; }

GameVS::~GameVS() {
    if (reloadListener_) Director::instance().getEventDispatcher().removeEventListener(reloadListener_);
}

bool GameVS::init() {
    if (!MiniGameLayer::init()) return false;
    scoreLabel->setVisible(false); // each player reads their own board; the match keeps no score
    const Size size = getContentSize();
    const float W = size.width, H = size.height;
    auto* bar = LayerColor::create({0, 225, 225, 255}, W, kBarHeight);
    bar->setPosition(0, H * 0.5f - kBarHeight * 0.5f);
    addChild(bar);

    const float w = (H - 2 * kMargin - kBarHeight) * 0.5f;
    auto build = [&](float rotation, Vec2 at) -> GameVSSubLayer* {
        GameVSSubLayer* board = GameVSSubLayer::create({w, W});
        if (!board) return nullptr;
        board->reload();
        board->endCallback = [this](GameVSSubLayer* b, bool won) { gameOverCallback(b, won); };
        board->leaveCallback = [this] { leave(); };
        board->setRotation(rotation);
        board->setPosition(at);
        addChild(board);
        return board;
    };
    lowerBoard = build(90, {0, w + kMargin});
    upperBoard = build(-90, {W, H - w - kMargin});
    if (!lowerBoard || !upperBoard) return false;
    reloadListener_ = Director::instance().getEventDispatcher().addCustomEventListener(
        "GameReload", [this](EventCustom* e) { gameReload(e); });
    return true;
}

void GameVS::reload() { decided = false; }

void GameVS::gameReload(EventCustom*) { reload(); }

void GameVS::gameOverCallback(GameVSSubLayer* board, bool won) {
    if (decided) return;
    decided = true;
    rematchAt_ = botClock_ + kRematchFrames;
    const bool upperWins = board == upperBoard ? won : !won;
    showBoardResult(*upperBoard, upperWins);
    // One match is one played game: the second panel leaves the ads and the played-games count alone.
    if (GameOver* second = showBoardResult(*lowerBoard, !upperWins)) second->countsAsPlayedGame = false;
}

GameOver* GameVS::showBoardResult(GameVSSubLayer& board, bool won) {
    // Raised on the board, so that it turns with it towards its player.
    return presentResult(board, board, GameVSSubLayer::kResultTag, board.resultColour(won), board.resultText(won));
}

// Bot and keys ------------------------------------------------------------------------------------------------

int GameVS::beatOf(int interval) const {
    return static_cast<int>(std::floor(botClock_ / interval + kClockSlack));
}

void GameVS::botPlay(AutoplayInput& input, GameVSSubLayer& board, int finger, int interval, int missAfter,
                     int& beat) {
    const int now = beatOf(interval);
    if (now <= beat) return;
    beat = now;
    const int black = board.touchableColumn();
    if (black < 0) return;
    const bool miss = missAfter >= 0 && board.tappedCount >= missAfter;
    const int column = miss ? (black + 1) % board.columns : black;
    if (std::optional<Vec2> point = board.columnPoint(column)) botTap(input, finger, *point);
}

void GameVS::autoplayStep(AutoplayInput& input) {
    liftBotTaps(input);
    // One clock for the whole session, never restarted: each board's taps keep their beat across matches,
    // so the frame a result or a rematch happens to fall in never shifts the next match, at any rate.
    botClock_ += static_cast<double>(input.frameStep()) * 60;
    if (!decided) {
        botPlay(input, *lowerBoard, 0, kLowerInterval, AutoPlayer::missAfter(), lowerBeat_);
        botPlay(input, *upperBoard, 1, kUpperInterval, -1, upperBeat_);
        return;
    }
    lowerBeat_ = beatOf(kLowerInterval); // the beats go on while the panels are up
    upperBeat_ = beatOf(kUpperInterval);
    if (botClock_ + kClockSlack < rematchAt_) return;
    if (std::optional<Vec2> again = againPoint(*lowerBoard)) botTap(input, 0, *again);
}

GameOver* GameVS::resultScreen() { return lowerBoard ? panelOf(*lowerBoard) : nullptr; }

std::optional<Vec2> GameVS::lanePoint(int lane) {
    GameVSSubLayer* board = lane < 3 ? lowerBoard : upperBoard;
    return board->columnPoint(lane % 3);
}

std::string GameVS::laneKeys() { return KeyLanes::twoPlayerBinding(); }
