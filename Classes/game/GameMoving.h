#pragma once
// Moving mode: the endless board where, every 5 to 14 rows, a row is all white and its black tile slides
// along it, first to the left end and then right and left; the sliding tile is the one to tap.
#include "actions/ActionCompose.h"
#include "actions/ActionMove.h"
#include "game/GameArcade.h"

class GameMoving : public GameArcade {
public:
    GameMoving();

    bool init() override;
    /// The sliding tile first (a little larger than drawn), then the whole board from the bottom.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    /// Takes the sliding tile out of play and draws the first interval.
    void reload() override;
    /// An ordinary row, or a sliding row when its interval has passed.
    void newRow() override;
    /// The endless board's step, then the sliding tile's miss.
    void scroll(float dt) override;

    /// Keyboard lanes: the lowest of the active row and the sliding tile's row.
    std::optional<eng::Vec2> lanePoint(int lane) override;

    /// The sliding tile still waits for its tap.
    bool slidingInPlay() const;

    int shortestInterval = 5;
    int longestInterval = 15;
    int rowsSinceSliding = 0;
    int nextInterval = 0;
    eng::Sprite* slidingTile = nullptr; // in the tile node, not in activeTiles; tag -1 while out of play

    static constexpr float kSweepSeconds = 1;
    static constexpr int kSweeps = 100;
    static constexpr float kTouchScale = 1.5f;

protected:
    /// The sliding tile while it is the lowest tile waiting, else the lowest touchable tile.
    eng::Sprite* autoplayTarget() override;

private:
    void drawNextInterval();
    /// Shows the sliding tile on `from` (a white tile of the new row) and sets it sliding.
    void startSliding(const eng::Sprite& from);
    /// The sliding tile lies below every touchable tile of the board (it is the one due first).
    bool slidingIsLowest();

    // The sliding tile's moves, built once and aimed anew at each sliding row (one slides at a time): to
    // the left end, then sweeps right and left, or the sweeps for ever from the left end itself.
    eng::RefPtr<eng::MoveTo> approach_;
    eng::RefPtr<eng::MoveTo> sweepRight_;
    eng::RefPtr<eng::MoveTo> sweepLeft_;
    eng::RefPtr<eng::Sequence> approachThenSweeps_;
    eng::RefPtr<eng::Action> sweepsForever_;
};
