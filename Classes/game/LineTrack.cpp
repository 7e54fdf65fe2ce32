/*
 * Moves the ground and a pooled row of blocks left past a ball that keeps one x. Each update tests
 * for a hit first, then scrolls, retires the leftmost block, places the next one when its gap is
 * due, and moves a jumping ball last. Block positions are left edges, and the gap and distance
 * sums rely on that. A hit clears the running state; reload() puts ball and blocks back and lifts
 * a pause, but startRunning() must follow it.
 */
#include "game/LineTrack.h"

#include <cmath>
#include <cstdlib>

#include "actions/Actions.h"
#include "base/Director.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr Color3B kBallColour{0, 255, 0};
constexpr float kJumpVelocity = 13; // units per frame
constexpr float kGravity = 50;      // velocity lost per second
} // namespace

LineTrack* LineTrack::create(CollisionCallback callback) {
    return createAutoreleased<LineTrack>(std::move(callback));
}

LineTrack::LineTrack(CollisionCallback callback) : collisionCallback(std::move(callback)) {}

bool LineTrack::init() {
    if (!Node::init()) return false;
    windowWidth_ = Director::instance().getWinSize().width;
    if (!ground.lay(this, "groundS.png", windowWidth_, {0, 0.5f}, 0, 0, true)) return false;
    groundHeight = ground.height();
    ball = Sprite::create("white_circle.png");
    ball->setColor(kBallColour);
    addChild(ball);
    ball->setPosition(ballRest());
    smallestGap = windowWidth_ * 0.5f;
    gapBound = windowWidth_ * 0.9f;
    reload();
    scheduleUpdate();
    return true;
}

// The ground is centred on y 0, so its top is at half its height and the ball's centre half a ball
// above that: ground 20 and ball 40 give y 30.
Vec2 LineTrack::ballRest() const {
    return {windowWidth_ * 0.3f, (groundHeight + ball->getContentSize().height) * 0.5f};
}

float LineTrack::drawGap() const {
    const long range = static_cast<long>(std::trunc(gapBound - smallestGap));
    return range > 0 ? static_cast<float>(Random::shared().below(range)) : 0;
}

void LineTrack::reload() {
    resume();
    nextGap = drawGap() + smallestGap;
    jumping = running = false;
    verticalVelocity = 0;
    MiniGameLayer::recycleAll(blocks);
    Sprite* first = dequeueBlock();
    first->setPosition(windowWidth_ + drawGap(), groundHeight * 0.5f); // no smallest gap before the first
    // Stopped before the colour is set, or a flash still running would tint the ball again.
    ball->stopAllActions();
    ball->setPosition(ballRest());
    ball->setColor(kBallColour);
}

Sprite* LineTrack::dequeueBlock() {
    Sprite* block = MiniGameLayer::takeSprite(blocks, this, [] { return Sprite::create("whiteBlock.png"); }, {0, 0, 0});
    const auto width = static_cast<float>(20 + Random::shared().below(20));
    const auto height = static_cast<float>(50 + Random::shared().below(10));
    block->setTextureRect({0, 0, width, height});
    block->setAnchorPoint({0, 0});
    return block;
}

void LineTrack::recycleBlock() { MiniGameLayer::recycleOldest(blocks); }

void LineTrack::jump() {
    if (jumping) return;
    // With 60 Hz steps gravity takes 50/60 off the velocity each frame, so the ball peaks about
    // 108 units up after 16 frames.
    verticalVelocity = kJumpVelocity;
    jumping = true;
}

void LineTrack::stopRunning() {
    running = false;
    pause();
}

Rect LineTrack::ballBox() const {
    // 70 % of the ball: its round edge does not reach the corners of its box.
    Rect box = ball->getBoundingBox();
    box.origin.x += box.size.width * 0.15f;
    box.origin.y += box.size.height * 0.15f;
    box.size.width *= 0.7f;
    box.size.height *= 0.7f;
    return box;
}

bool LineTrack::checkCollision() const {
    return MiniGameLayer::hitsAny(ballBox(), blocks);
}

void LineTrack::flashBall() {
    auto tint = [](Color3B c) { return EaseExponentialOut::create(TintTo::create(0.1f, c.r, c.g, c.b)); };
    const Color3B own = ball->getColor();
    const Color3B red{255, 0, 0};
    // Each round ends on red, so the ball stays red after the flash until reload() recolours it.
    ball->runAction(Repeat::create(Sequence::create({tint(red), tint(own), tint(red)}), 2));
}

void LineTrack::update(float dt) {
    if (!running) return;
    if (checkCollision()) {
        // Cleared before the callback, so it finds the track stopped and the next update does not
        // report the same hit again.
        running = jumping = false;
        if (collisionCallback) collisionCallback(this);
        flashBall();
        return;
    }
    const float frames = MiniGameLayer::framesIn(dt);
    const float distance = speed * frames;
    ground.scroll(distance);
    const auto& active = blocks.active;
    for (Sprite* block : active) block->setPositionX(block->getPositionX() - distance);
    // Each block is placed to the right of the one before, so the front of the list is the first
    // to leave.
    if (!active.empty() && active.front()->getBoundingBox().getMaxX() <= 0) recycleBlock();
    // A new block goes where the gap rule made it due, not at the edge: there it would stand part of a
    // frame's motion further on, and the course would change with the display's refresh rate.
    const float due = active.empty() ? windowWidth_ : active.back()->getPositionX() + nextGap;
    // With the last block at 288, a gap of 350 and a window of 640, the next block is due at 638
    // and is placed there, not at 640.
    if (due <= windowWidth_) {
        Sprite* block = dequeueBlock();
        block->setPosition(due, groundHeight * 0.5f);
        nextGap = drawGap() + smallestGap;
    }
    if (!jumping) return;
    const float height = ball->getContentSize().height;
    // A resting ball's bottom is exactly at ground level, so the margin of 1 lets a jump's first
    // frame through to the move instead of ending it as a landing.
    if (ball->getPositionY() - height * 0.5f < groundHeight * 0.5f - 1) {
        ball->setPosition(ballRest()); // landed: snapped back onto the ground
        verticalVelocity = 0;
        jumping = false;
    } else {
        ball->setPositionY(ball->getPositionY() + MiniGameLayer::moveThenAccelerate(verticalVelocity, -kGravity, dt));
    }
}

float LineTrack::distanceToNextBlock() const {
    const float front = ballBox().getMaxX();
    // The list runs left to right, so the first block not wholly behind the box is the nearest.
    for (Sprite* block : blocks.active)
        if (block->getBoundingBox().getMaxX() >= ballBox().getMinX()) return block->getPositionX() - front;
    return -1;
}
