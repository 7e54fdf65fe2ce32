#pragma once
// Force: two figures stand back to back at the bottom centre; while a finger is held they slide apart,
// when it lifts they slide back. Mirrored pairs of blocks fall from the top; each pair passed scores,
// touching a block ends the run.
#include "game/MiniGameLayer.h"

class GameForce : public MiniGameLayer {
public:
    /// The built layer (auto-released), or null when its init fails (a stage picture is missing).
    static GameForce* create();
    GameForce();

    void update(float dt) override;
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void reload() override;
    /// Holds the figures apart for a narrow gap and lets them come together for a wide one.
    void autoplayStep(AutoplayInput& input) override;

    eng::Sprite* leftFigure = nullptr;   // "kiss01.png", anchor (1, 0): its right edge on the centre line
    eng::Sprite* rightFigure = nullptr;  // "kiss02.png" mirrored, anchor (0, 0)
    SpritePool blocks;                   // two per pair (left first), oldest first
    bool pressed = false;                // a finger is down (kept across a reload)
    eng::Sprite* helpFinger = nullptr;
    float groundHeight = 0;
    float blockSpacing = 0;              // H x 0.45
    float spreadSpeed = 0;               // W x 0.028 per frame, each figure

    /// The x of the inner edge of the oldest pair's left block that has not passed the figures yet
    /// (its gap is W - 2x), or a negative value when none is left.
    float nextPairEdge() const;

private:
    /// The first touch: forgets fingers lifted while the result screen was up.
    void startPlaying() override;
    eng::Sprite* dequeueBlock();
    /// A new pair with its bottoms at `y`.
    void genTwoBlocks(float y);
    bool checkCollision() const;
    void gotoGameOver();
    void recycleBlock();
    void moveBlocks(float distance);
    void moveFigures(float distance);
    void scorePassedPair();

    /// Fingers down on the layer: `pressed` holds while any of them is (one lifted finger of two must
    /// not bring the figures back).
    std::vector<int> heldFingers_;
};
