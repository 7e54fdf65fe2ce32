#pragma once
// Flappy: a bird at a fixed x flaps up on every tap and falls under gravity while pairs of pipes scroll in
// over a scrolling ground; each pair passed scores, a pipe or the ground ends the run.
#include "game/MiniGameLayer.h"

class GameFlappyBird : public MiniGameLayer {
public:
    /// The built layer (auto-released), or null when its init fails (a stage picture is missing).
    static GameFlappyBird* create();
    GameFlappyBird();

    void update(float dt) override;
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    /// The one-touch key flaps as a tap anywhere does: at the middle of the screen.
    std::optional<eng::Vec2> oneTouchPoint() override;
    void reload() override;
    /// Flaps whenever the bird sinks below the middle of the next gap, less a margin.
    void autoplayStep(AutoplayInput& input) override;

    /// The bird is hit (state kOver): it falls, twice as fast, and the result comes when it lands.
    static constexpr int kFalling = kOver;

    GroundStrip ground;                // pieces of "ground.png", left to right, z-order 3
    SpritePool pipes;                  // two per pair, upper first; children of the layer
    eng::Sprite* bird = nullptr;
    eng::Sprite* helpFinger = nullptr; // shown while ready
    float groundHeight = 0;
    float pipeSpacing = 0;             // P x 0.5: how far the newest pair travels before the next
    float gap = 0;                     // P x 0.2
    float lowestPipe = 0;              // P x 0.2
    float highestPipe = 0;             // P x 0.6
    float velocity = 0;                // units per 60 Hz frame, up positive
    float flapVelocity = 10;
    float gravity = 35;                // velocity lost per second

    /// Where the bot aims: the middle of the gap of the oldest pair not passed yet.
    float nextGapCentre() const;

private:
    /// The first touch: the bob stops.
    void startPlaying() override;
    /// P: the flying height above the ground.
    float flyingHeight() const;
    bool checkCollision() const;
    void gotoGameOver();
    eng::Sprite* dequeuePipe();
    /// A new pair with its left edges at `x`.
    void genTwoPipes(float x);
    void scrollGround(float distance);
    void recyclePipe();
    void scrollPipes(float distance);
    void updatePlaying(float dt, float frames);
    void updateFalling(float dt);
    void scorePassedPair();
    eng::Vec2 birdStart() const;
};
