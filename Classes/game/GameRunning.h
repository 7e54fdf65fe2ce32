#pragma once
// Running: a black runner near the bottom of a three-lane road dodges red blocks falling one per row; a
// swipe moves it one lane; each block that passes below it scores, touching one ends the run.
#include "actions/Action.h"
#include "game/MiniGameLayer.h"

class GameRunning : public MiniGameLayer {
public:
    enum SubMode : int { kNormal = 0, kFaster = 1 };

    /// The built layer for NORMAL (0) or FASTER (1), auto-released; null when its init fails.
    static GameRunning* create(int subMode);
    explicit GameRunning(int subMode);

    void update(float dt) override;
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void reload() override;
    /// Swipes out of the runner's lane when a block in it comes within reach.
    void autoplayStep(AutoplayInput& input) override;

    /// The runner hit a block (state kOver): it blinks, then the result comes.
    static constexpr int kHit = kOver;

    eng::Sprite* runner = nullptr;     // tag = its lane: 0 left, 1 middle, 2 right
    SpritePool sideBars;               // two per row (left first), bottom row first
    SpritePool blocks;                 // oldest first
    eng::Vec2 touchStart;
    eng::Node* arrows = nullptr;       // the two swipe hints beside the runner
    float speed = 17;                  // units per frame (x 1.5 in FASTER)
    float stripWidth = 0;
    float laneWidth = 0;
    float blockSpacing = 0;            // H x 0.8
    float swipeThreshold = 5;

    /// The runner's lane, 0..2.
    int lane() const;

private:
    void checkCollison();
    void gotoGameOver();
    void recycleSideBar();
    eng::Sprite* dequeueBar();
    /// A row of two strip pieces at `y`, the right one mirrored; answers the row's height.
    float addSideBarRow(float y);
    void scrollSideBars(float distance);
    void recycleBlock();
    eng::Sprite* dequeueBlock();
    /// A block in a random lane with its centre at `y`.
    void addBlock(float y);
    /// The centre height of a block just above the top edge.
    float aboveTheTop() const;
    float blockHeight() const;
    void scrollBlocks(float distance);
    void scorePassedBlock();
    /// One lane to the right (`lanes` 1) or to the left (-1).
    void moveRunnerBy(int lanes);
    eng::Vec2 runnerStart() const;

    /// The finger whose swipe moves the runner (-1: none); other fingers are ignored while it is down.
    int swipeFinger_ = -1;
    // The runner's moves one lane left and right, built once: the runner moves only when still.
    eng::RefPtr<eng::Action> moveLeft_;
    eng::RefPtr<eng::Action> moveRight_;
};
