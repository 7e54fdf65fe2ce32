#pragma once
// Sweep: three blocks, one per row of a 3x3 grid, are dragged sideways until the grid shows the pattern of
// the target grid above it (SAME) or that pattern upside down (MIRROR), while the target sinks towards it;
// each solved pattern scores and sends the target home, the target reaching the grid ends the game.
#include <array>
#include <span>

#include "game/MiniGameLayer.h"

class GridNode;

class GameSweep : public MiniGameLayer {
public:
    enum SubMode : int { kSame = 0, kMirror = 1 };

    static GameSweep* create(int subMode);
    explicit GameSweep(int subMode);
    ~GameSweep() override;

    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void reload() override;
    /// Slides one block a cell towards the column the pattern wants, on a beat of its own clock in game
    /// time (a slide and a frame long) whenever nothing slides.
    void autoplayStep(AutoplayInput& input) override;

    /// Whether the player's grid shows what the sub-mode asks of the target's.
    bool checkMatch() const;
    static constexpr int kSide = 3; // columns and rows of both grids
    using Cells = std::array<int, kSide>;
    /// Three cells, the k-th in row k, each in a random column.
    static Cells getRandomIndex();
    /// Deals two different patterns to the player's and the target's grids.
    void shuffleGrid();
    /// The column the player's block of `row` must reach to match.
    int wantedColumn(int row) const;

    GridNode* playerGrid = nullptr;
    GridNode* targetGrid = nullptr;
    int selectedIndex = -1;
    eng::RefPtr<eng::Action> descent; // the target's 5-s sinking, then the end; kept to run again
    eng::Node* helpNode = nullptr;
    /// Set from a match until the new patterns have faded in: no block is picked or moved meanwhile, as the
    /// grid is being dealt anew under the player's finger.
    bool dealing = false;

private:
    /// The first touch: the target grid starts its descent.
    void startPlaying() override;
    GridNode* addGrid(float y);
    eng::Vec2 targetHome() const;
    void afterMove();
    void solved();
    void gotoGameOver();
    void addHelp(const char* english, const char* chinese, float side);
    /// The column of row `row` that the sub-mode asks for, given the target's cells (one per row).
    int columnFor(std::span<const int> target, int row) const;
    /// Whether `player`'s cells show what the sub-mode asks of `target`'s.
    bool matches(std::span<const int> player, std::span<const int> target) const;

    /// Advances the bot's clock by a frame of `dt` seconds; true on the first frame of a new beat.
    bool nextBotBeat(float dt);

    eng::Vec2 heldAt_;     // where the bot's drag ended
    double botClock_ = 0;  // game time the bot has played the mode, in 60 Hz frames
    long botBeat_ = 0;     // the beat that clock has reached
    eng::RefPtr<eng::Action> playerDeal_; // a match's fade out, new patterns, fade in; kept to run again
    eng::RefPtr<eng::Action> targetDeal_;
};
