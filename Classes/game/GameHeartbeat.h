#pragma once
// HeartBeat mode: the endless board that forgives. A life counter starts at 15, gains one per tap and loses
// five per white tap or missed tile; the game ends when it runs out.
#include "game/GameArcade.h"

class GameHeartbeat : public GameArcade {
public:
    GameHeartbeat();

    bool init() override;
    void reload() override;
    /// A white tap costs life; the game ends only when that leaves none.
    void end(eng::Node* tile) override;
    void touch(eng::Sprite* tile) override;
    /// A missed tile costs life; the board goes on without pulling back.
    void miss(eng::Sprite* tile) override;
    /// The dropped marker with its "-5" above it.
    void errorAnimation(eng::Sprite* tile) override;
    using GameArcade::end;

    int life = 0;

    static constexpr int kStartLife = 15;
    static constexpr int kPenalty = 5;
    static constexpr int kScoreFactor = 21;

private:
    void showLife(int value);
    void finish();
};
