#pragma once
// Magic cube: a red cube on a long start platform jumps (also in mid-air) and spins while airborne; pairs of
// columns scroll in from the right, the lower one topped by a thin ledge the cube can land and walk on.
// Each pair passed scores; a column, or falling off the bottom, ends the run.
#include "game/MiniGameLayer.h"

class GameMagicCube : public MiniGameLayer {
public:
    /// The built layer (auto-released), or null when its init fails.
    static GameMagicCube* create();
    GameMagicCube();

    void update(float dt) override;
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void reload() override;
    /// Keeps the cube above the ledge it is over, or the next one, by jumping as it sinks towards it.
    void autoplayStep(AutoplayInput& input) override;
    /// The one-touch key jumps as a tap anywhere does: at the middle of the screen.
    std::optional<eng::Vec2> oneTouchPoint() override;

    /// A column hit (state kOver): the cube drops off the screen before the result.
    static constexpr int kFalling = kOver;
    enum Tag : int { kUpperColumn = 1, kLowerColumn = 2, kLedge = 3 };

    eng::Sprite* cube = nullptr;
    eng::Node* platform = nullptr;       // the start platform: its column and its ledge
    eng::Sprite* platformColumn = nullptr;
    eng::Sprite* platformLedge = nullptr;
    eng::Color3B gameColour;             // the columns' colour in this game
    eng::Sprite* standingOn = nullptr;   // the ledge under the cube; null while airborne
    eng::Sprite* helpFinger = nullptr;
    SpritePool columns;                  // two per pair, upper first
    SpritePool ledges;                   // one per pair
    float velocity = 0;                  // units per 60 Hz frame, up positive
    float pairSpacing = 0;               // W x 0.5
    float gap = 0;                       // H x 0.25
    float lowestColumn = 0;              // H x 0.2
    float highestColumn = 0;             // H x 0.6
    float narrowestColumn = 0;           // W x 0.3
    float widestColumn = 0;              // W x 0.4

    /// The first column, ledge or the platform's ledge (in that order) the cube's box touches, or null.
    eng::Sprite* checkCollision() const;
    /// The platform ledge's box in the layer (it lies in the platform node).
    eng::Rect platformLedgeBox() const;

private:
    void gotoGameOver();
    eng::Sprite* dequeueBlock();
    void recycleBlock();
    eng::Sprite* dequeueSoil();
    /// A new pair with its left edges at `x`.
    void genTwoBlocks(float x);
    void recycleSoil();
    void scrollBlocks(float distance);
    void updateStanding();
    void updateAirborne(float dt, float frames);
    void fall(float dt, float frames);
    void scorePassedPair();
    float cubeSide() const;
    /// The ledge top the bot keeps the cube above: of the pair it is over (the lower of it and the next
    /// one's once its front has passed this one's end), else the next one's, else the platform's.
    float ledgeTopAhead() const;
};
