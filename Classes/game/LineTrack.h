#pragma once
// One Jumping track: a green ball running in place on a scrolling ground while black blocks slide in from
// the right; a jump carries the ball over them. It runs its own frames and reports its first collision.
#include <functional>

#include "game/MiniGameLayer.h"
#include "scene/Node.h"

class LineTrack : public eng::Node {
public:
    using CollisionCallback = std::function<void(LineTrack*)>;
    /// The built track (auto-released), or null when its init fails (a stage picture is missing).
    static LineTrack* create(CollisionCallback callback);
    explicit LineTrack(CollisionCallback callback);

    void update(float dt) override;
    bool init() override;

    /// Starts a jump unless one is under way.
    void jump();
    bool isJump() const { return jumping; }
    void startRunning() { running = true; }
    /// Stops scrolling and pauses the track (its update and actions; the ball's flash still runs).
    void stopRunning();
    void reload();

    eng::Sprite* ball = nullptr;       // "white_circle.png", green
    GroundStrip ground;                // "groundS.png", centred on the track's line
    MiniGameLayer::SpritePool blocks;                // oldest first
    CollisionCallback collisionCallback;
    bool jumping = false;
    bool running = false;
    float groundHeight = 0;
    float speed = 5;                   // units per frame
    float nextGap = 0;
    float smallestGap = 0;             // window width x 0.5
    float gapBound = 0;                // window width x 0.9
    float verticalVelocity = 0;        // units per frame, up positive

    /// How far the nearest block not yet past the ball is ahead of the ball's collision box (negative once
    /// it reaches the box, or when there is none).
    float distanceToNextBlock() const;

private:
    bool checkCollision() const;
    eng::Sprite* dequeueBlock();
    void recycleBlock();
    float drawGap() const;
    eng::Rect ballBox() const;
    eng::Vec2 ballRest() const;
    void flashBall();
    float windowWidth_ = 0;
};
