#pragma once
// Swing: a winged ball near the bottom swings left and right, each tap reversing its sideways acceleration,
// while pairs of bars fall from the top; in MASTER a hammer swings from the inner end of each bar. Passing
// a pair scores; a bar, a hammer or a side wall ends the run.
#include "game/MiniGameLayer.h"

class GameSwing : public MiniGameLayer {
public:
    enum SubMode : int { kNovice = 0, kMaster = 1 };
    /// The ball is hit (state kOver): the scene runs back, the ball drops to the ground, then the result.
    static constexpr int kDying = kOver;
    enum Tag : int { kBall = 98, kWing = 112, kEye = 101, kRope = 1, kWeight = 2 };

    /// The built layer (auto-released), or null when its init fails (a stage picture is missing).
    static GameSwing* create(int subMode);
    explicit GameSwing(int subMode);
    ~GameSwing() override;

    void update(float dt) override;
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void reload() override;
    /// Steers for the middle of the next opening (clear of its hammers' widest swing).
    void autoplayStep(AutoplayInput& input) override;
    /// The one-touch key turns as a tap anywhere does: at the middle of the screen.
    std::optional<eng::Vec2> oneTouchPoint() override;

    /// Whether the ball's box touches a bar or, in MASTER, a hammer's weight where its swing has it now.
    bool checkCollision() const;
    /// A hammer's weight in the layer: its box mapped through the hammer's node-to-parent transform.
    static eng::Rect weightBox(const eng::Node* hammer);
    eng::Sprite* ballSprite() const;

    eng::Node* ball = nullptr;          // the ball, its wing and its eye; its position is the ball's centre
    eng::RefPtr<eng::Action> wingAnimation; // the wing's flap loop, kept to run again
    SpritePool bars;                    // two per pair, left first
    Pool<eng::Node> hammers;            // MASTER: two per pair, left first
    GroundStrip ground;                 // z-order 3
    eng::Sprite* helpFinger = nullptr;
    float pairSpacing = 0;              // H x 0.3 (NOVICE), H x 0.35 (MASTER)
    float gap = 0;                      // W x 0.4
    float narrowestBar = 0;             // W x 0.1
    float widestBar = 0;                // W x 0.5
    float fallSpeed = -5;               // units per frame the world moves in y
    float sidewaysVelocity = 0;         // units per frame
    float sidewaysAcceleration = 20;    // units per frame per second; kept from game to game
    float groundHeight = 0;
    float groundMargin = 200;           // how far below the screen the ground may sink
    int look = 0;                       // which of the four balls and wings, drawn once per layer

private:
    /// The first touch: the bob stops and the swing starts from rest.
    void startPlaying() override;
    void recyclePendulum();
    eng::Node* dequeuePendulum();
    void gotoGameOver();
    void recyclePipe();
    eng::Sprite* dequeuePipe();
    void genTwoPipes(float y);
    /// A new pair once the newest has fallen a spacing below the width, placed a fixed gap above it.
    void genPairWhenDue();
    /// The line a newest pair must fall a spacing below for the next: the width, as the rule is, but the
    /// height on a landscape frame (W >= 1.3 H), where the width would leave no room between pairs.
    float pairLine() const;
    void updatePlaying(float dt, float frames);
    void updateDying(float dt);
    void scorePassedPair();
    /// Moves the bars, the hammers and (when `withGround`) the ground by `dy`.
    void moveWorld(float dy, bool withGround);
    void die(bool shake);
    eng::Vec2 ballStart() const;
    bool landingShakeStarted_ = false; // the landing shake and result are started once
};
