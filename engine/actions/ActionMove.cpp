/*
 * Changes a node's position over time, either by an offset or to a fixed point, straight or
 * hopping. Starting an action records where the node stands, and every update turns progress into
 * an offset from there and hands it to placeRelative(), which does the actual placing. The
 * point-bound variants reuse the relative ones and only work out their offset at the start, so
 * startWithTarget() has to run before update().
 */
#include "actions/ActionMove.h"

#include <cmath>

#include "base/Log.h"
#include "scene/Node.h"

namespace eng {

namespace {

/// Carries along whatever moved the node since `previous` was written, places it and remembers the result.
void placeRelative(Node* target, Vec2& start, Vec2& previous, Vec2 offset) {
    // The difference is what others did to the node since the last update. If this action left it
    // at x = 10 and it now stands at 13, start moves by 3, so the path continues 3 further along
    // instead of pulling the node back.
    start += target->getPosition() - previous;
    const Vec2 position = start + offset;
    target->setPosition(position);
    previous = position;
}

} // namespace

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return createInitialised<MoveBy>([&](MoveBy& a) { return a.initWithDuration(duration, delta); });
}

bool MoveBy::initWithDuration(float duration, Vec2 delta) {
    delta_ = delta;
    return ActionInterval::initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the current position, so the first update finds no outside movement.
    startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_) placeRelative(target_, startPosition_, previousPosition_, delta_ * t);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return createInitialised<MoveTo>([&](MoveTo& a) { return a.initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, Vec2 position) {
    endPosition_ = position;
    // The empty delta is a placeholder until startWithTarget() knows where the node stands.
    return MoveBy::initWithDuration(duration, {});
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Recomputed at every start, so a rerun from elsewhere still heads for endPosition_. Movement
    // added by others during the run shifts the landing point by the same amount.
    delta_ = endPosition_ - target->getPosition();
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, endPosition_); }

MoveBy* MoveTo::reverse() const {
    log("MoveTo::reverse() - a move to a point has no reverse");
    return nullptr;
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return createInitialised<JumpBy>(
        [&](JumpBy& a) { return a.initWithDuration(duration, delta, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, Vec2 delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return ActionInterval::initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola over its share of the time, peaking at `height` in the middle.
    const float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // With 2 jumps, t = 0.25 gives hop 0.5 and a lift of height * 4 * 0.25 = height. At t = 1 hop
    // wraps to 0, so the node lands exactly on delta_.
    const float lift = height_ * 4 * hop * (1 - hop);
    placeRelative(target_, startPosition_, previousPosition_, {delta_.x * t, delta_.y * t + lift});
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    return createInitialised<JumpTo>(
        [&](JumpTo& a) { return a.initWithDuration(duration, position, height, jumps); });
}

bool JumpTo::initWithDuration(float duration, Vec2 position, float height, int jumps) {
    endPosition_ = position;
    return JumpBy::initWithDuration(duration, {}, height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = endPosition_ - target->getPosition();
}

// Copies the end point rather than delta_, which belongs to the node this action was started on.
JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, endPosition_, height_, jumps_); }

JumpBy* JumpTo::reverse() const {
    log("JumpTo::reverse() - a hop to a point has no reverse");
    return nullptr;
}

} // namespace eng
