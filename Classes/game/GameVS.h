#pragma once
// Two players on one screen: two small boards, each turned a quarter turn towards one long side, race to
// 20 black tiles. The first board to win or lose decides the match once; both then show their panel, and
// "again" on either panel restarts both boards.
#include <string>

#include "game/MiniGameLayer.h"

namespace eng {
class EventCustom;
class EventListenerCustom;
} // namespace eng
class GameVSSubLayer;

class GameVS : public MiniGameLayer {
public:
    /// The built match (auto-released), or null when a board cannot be built.
    static GameVS* create();
    GameVS();
    ~GameVS() override;
    bool init() override;
    /// The match is open again; the boards restart themselves.
    void reload() override;

    /// A board's report: the first one decides the match, later ones are ignored.
    void gameOverCallback(GameVSSubLayer* board, bool won);
    void gameReload(eng::EventCustom* event);
    /// Raises `board`'s panel for a won or lost match; null when it is up already.
    GameOver* showBoardResult(GameVSSubLayer& board, bool won);

    /// The bot plays both boards, player one's faster, each with its own finger; `autoplay miss N` makes
    /// player one tap a white tile after N black ones. Once the match is decided and the panels are up it
    /// asks for a rematch on player one's panel, as two players at a table would.
    void autoplayStep(AutoplayInput& input) override;
    /// The bot never stops as a whole: `autoplay miss N` applies to player one alone (see autoplayStep).
    int autoplayScore() override { return 0; }

    /// Player one's panel once the match is decided (its "again" restarts both boards).
    GameOver* resultScreen() override;

    /// Keyboard: three keys for each player's columns, player one's (the lower board) first.
    int laneCount() override { return 6; }
    std::optional<eng::Vec2> lanePoint(int lane) override;
    std::string laneKeys() override;

    GameVSSubLayer* upperBoard = nullptr; // player two's, turned -90 degrees, its foot on the right edge
    GameVSSubLayer* lowerBoard = nullptr; // player one's, turned +90 degrees, its foot on the left edge
    bool decided = false;

private:
    /// One board's turn of the bot: a tap on each beat of `interval` 60 Hz frames on its black tile (a white
    /// one once `missAfter` black tiles are tapped, when that is not negative); `beat` is the last one played.
    void botPlay(AutoplayInput& input, GameVSSubLayer& board, int finger, int interval, int missAfter, int& beat);
    /// The beat of `interval` 60 Hz frames that the bot's clock has reached.
    int beatOf(int interval) const;

    eng::EventListenerCustom* reloadListener_ = nullptr;
    double botClock_ = 0;  // game time the bot has played the mode, in 60 Hz frames
    double rematchAt_ = 0; // the clock's reading at which it asks for a rematch
    int lowerBeat_ = 0, upperBeat_ = 0;
};
