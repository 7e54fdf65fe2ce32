/*
 * Implements a position shake, moves along one axis, easing curves and delayed calls as engine
 * actions. An ease bends the progress t through its curve before passing it to its inner action,
 * while the shake and the moves write the node's position. Both of these correct for what they
 * wrote last, so other actions can move the same node meanwhile. Delayed calls share one tag,
 * which lets a new call replace the one still waiting on a node.
 */
#include "ui/CustomActions.h"

#include <cmath>
#include <cstdlib>

#include "actions/ActionCompose.h"
#include "actions/InstantActions.h"
#include "base/Log.h"
#include "math/Random.h"
#include "scene/Node.h"

using namespace eng;

namespace {
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// Any action on the node that carries this tag can be stopped by a new delayed call, so other
// actions must not use it.
constexpr int kDelayedCallTag = 65512345;

/// A uniform draw in [-1, 1) for a shake's offsets. A shake draws once a frame, as many times as the
/// display has frames; drawn from the game's source, it would deal every later row, colour and gap of a
/// seeded game differently at each refresh rate. Its own source, never reseeded, still replays a run.
float randomSigned() {
    static Random jitter;
    return 2 * jitter.unit() - 1;
}

// The circle curves need t within 0..1: beyond it the root's argument can turn negative and the
// result is not a number. Here 0.6 gives 1 - 0.8 = 0.2.
float circleIn(float t) { return 1 - std::sqrt(1 - t * t); }
// The In curve turned end for end, 1 - circleIn(1 - t): 0.4 gives 0.8.
float circleOut(float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
float circleInOut(float t) {
    const float u = 2 * t;
    // Each half is a circle curve at half size, and they meet at 0.5: t = 0.3 gives 0.1 and t =
    // 0.7 gives 0.9.
    if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
    return 0.5f * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
}
// The sine-exponential curves are the mean of the exponential and the sine curve of the same kind.
float sinExpIn(float t) {
    // At t = 0 the formula would give about -0.00002, a small step backwards; the special case
    // starts at exactly 0.
    const float x = t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
    return 0.5f * (x + 1 - std::cos(t * kHalfPi));
}
float sinExpOut(float t) {
    // The power never quite reaches 0, so without the special case the exponential part would end
    // near 0.999 and the inner action would stop short of its goal.
    const float x = t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    return 0.5f * (x + std::sin(t * kHalfPi));
}
float sinExpInOut(float t) {
    const float u = 2 * t;
    // Both branches give 0.5 at the middle, as the sine part does, so the curve has no jump there.
    const float x = u < 1 ? 0.5f * std::pow(2.0f, 10 * (u - 1)) : 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    const float s = -0.5f * (std::cos(kPi * t) - 1);
    return 0.5f * (x + s);
}

/// Wraps the inner action's reverse in `Mirror`; null when the inner action has none.
template <class Mirror>
ActionEase* reversedEase(const ActionInterval& inner) {
    // The caller must handle null, as an ease cannot be built around a missing inner action.
    ActionInterval* back = inner.reverse();
    return back ? Mirror::create(back) : nullptr;
}

void runDelayed(float delay, Node* node, FiniteTimeAction* call) {
    // Without a node nothing can run the wait, so the call is dropped and never made.
    if (!node) return;
    Action* sequence = Sequence::create({DelayTime::create(delay), call});
    sequence->setTag(kDelayedCallTag);
    // Stopping comes before running: with no earlier call waiting, the other order would find and
    // cancel the new one. A node therefore has at most one delayed call waiting, whichever of the
    // two public functions set it.
    node->stopActionByTag(kDelayedCallTag);
    node->runAction(sequence);
}
} // namespace

// Shake -------------------------------------------------------------------------------------------------------

Shake* Shake::create(float duration, Vec2 strength) { return create(duration, strength, true, 0); }

// The type of the third argument picks the overload: `true` sets the dampening, while a whole
// number such as 1 is taken as the shake count.
Shake* Shake::create(float duration, Vec2 strength, bool dampening) { return create(duration, strength, dampening, 0); }

Shake* Shake::create(float duration, Vec2 strength, int shakeCount) { return create(duration, strength, true, shakeCount); }

Shake* Shake::create(float duration, Vec2 strength, bool dampening, int shakeCount) {
    auto* shake = new Shake();
    shake->init(duration, strength, dampening, shakeCount);
    shake->autorelease();
    return shake;
}

bool Shake::init(float duration, Vec2 strength, bool dampening, int shakeCount) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strength_ = strength;
    dampening_ = dampening;
    // A share of the whole run, not seconds: a count of 10 gives 0.1, a new offset at each tenth
    // of the duration. A count of 0 means a new offset on every update.
    stepInterval_ = shakeCount != 0 ? 1.0f / static_cast<float>(shakeCount) : 0;
    return true;
}

Shake* Shake::clone() const {
    const int count = stepInterval_ != 0 ? static_cast<int>(1 / stepInterval_) : 0;
    return create(duration_, strength_, dampening_, count);
}

Shake* Shake::reverse() const {
    log("Shake::reverse() - a shake does not support reverse");
    return clone();
}

// Clears what an earlier run left, so that the first update of a repeated shake does not subtract
// an old offset.
void Shake::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    amplitude_ = strength_;
    lastOffset_ = {0, 0};
    nextStepTime_ = 0;
}

void Shake::update(float t) {
    if (!target_) return;
    if (stepInterval_ != 0) {
        // Between steps the node keeps its last offset. The step time moves on by one interval per
        // draw, so after a long frame the following updates catch up one step each.
        if (t < nextStepTime_) return;
        nextStepTime_ += stepInterval_;
    }
    // Worked out from the full strength each time, so the fade is linear: a strength of 8 is down
    // to 2 at t = 0.75.
    if (dampening_) amplitude_ = {strength_.x * (1 - t), strength_.y * (1 - t)};
    Vec2 offset;
    offset.x = amplitude_.x * randomSigned();
    offset.y = amplitude_.y * randomSigned();
    // Swaps the old offset for the new one: at 100 with a last offset of 3, a new one of -2 gives
    // 95, around a resting place of 97.
    target_->setPosition(target_->getPosition() - lastOffset_ + offset);
    lastOffset_ = offset;
}

void Shake::stop() {
    // Whatever other actions did to the node meanwhile stays; only the shake's own offset goes.
    if (target_) target_->setPosition(target_->getPosition() - lastOffset_);
    lastOffset_ = {0, 0};
    // Comes last, because the base class lets go of the target that the offset is taken from.
    ActionInterval::stop();
}

// One-axis moves ----------------------------------------------------------------------------------------------

MoveByExt* MoveByExt::create(float duration, Vec2 delta) {
    return createInitialised<MoveByExt>([&](MoveByExt& a) { return a.initWithDuration(duration, delta); });
}

MoveByExt* MoveByExt::clone() const { return create(duration_, delta_); }

MoveByExt* MoveByExt::reverse() const { return create(duration_, -delta_); }

void MoveByExt::update(float t) {
    if (!target_) return;
    // Takes in what others did since the last update. From 10 with a delta of 100, t = 0.5 writes
    // 60; if something then pushes the node to 65, the start becomes 15 and t = 0.6 writes 75.
    startPosition_ += target_->getPosition() - previousPosition_;
    const Vec2 position = startPosition_ + delta_ * t;
    previousPosition_ = position;
    // Writes only the axis that moves, which leaves the other coordinate to an action running
    // beside this one.
    if (delta_.x == 0) {
        target_->setPositionY(position.y);
    } else if (delta_.y == 0) {
        target_->setPositionX(position.x);
    } else {
        target_->setPosition(position);
    }
}

MoveToX* MoveToX::create(float duration, float x) {
    return createInitialised<MoveToX>([&](MoveToX& a) { return a.initWithDuration(duration, x); });
}

bool MoveToX::initWithDuration(float duration, float value) {
    value_ = value;
    // The distance is unknown until the action has a node, so a zero delta stands in until
    // startWithTarget().
    return MoveByExt::initWithDuration(duration, Vec2{});
}

MoveToX* MoveToX::clone() const { return create(duration_, value_); }

// The action holds a goal and not a distance, so its reverse heads for the same x.
MoveToX* MoveToX::reverse() const { return create(duration_, value_); }

void MoveToX::startWithTarget(Node* target) {
    MoveByExt::startWithTarget(target);
    // Measured at each start, so the same action can run again from another place and still end at
    // `value_`.
    delta_ = {value_ - target->getPositionX(), 0};
}

MoveToY* MoveToY::create(float duration, float y) {
    return createInitialised<MoveToY>([&](MoveToY& a) { return a.initWithDuration(duration, y); });
}

MoveToY* MoveToY::clone() const { return create(duration_, value_); }

MoveToY* MoveToY::reverse() const { return create(duration_, value_); }

void MoveToY::startWithTarget(Node* target) {
    MoveToX::startWithTarget(target);
    // Replaces the whole delta, since the call above has just set an x distance towards `value_`;
    // keeping it would move the node sideways too.
    delta_ = {0, value_ - target->getPositionY()};
}

// Eases -------------------------------------------------------------------------------------------------------

#define MAROVEL_DEFINE_EASE(Name, Mirror, curve)                                                              \
    Name* Name::create(ActionInterval* action) {                                                            \
        return createInitialised<Name>([&](Name& e) { return e.initWithAction(action); });                  \
    }                                                                                                       \
    Name* Name::clone() const {                                                                             \
        ActionInterval* copy = inner_->clone();                                                             \
        return copy ? Name::create(copy) : nullptr;                                                         \
    }                                                                                                       \
    ActionEase* Name::reverse() const { return reversedEase<Mirror>(*inner_); }                             \
    void Name::update(float t) { inner_->update(curve(t)); }

// Each pair names the mirrored curve for reverse(), so that the reversed inner action retraces the
// same motion backwards; the InOut curves are symmetrical and name themselves. A clone is null
// when the inner action cannot be cloned.
MAROVEL_DEFINE_EASE(EaseCircleIn, EaseCircleOut, circleIn)
MAROVEL_DEFINE_EASE(EaseCircleOut, EaseCircleIn, circleOut)
MAROVEL_DEFINE_EASE(EaseCircleInOut, EaseCircleInOut, circleInOut)
MAROVEL_DEFINE_EASE(EaseSinExpIn, EaseSinExpOut, sinExpIn)
MAROVEL_DEFINE_EASE(EaseSinExpOut, EaseSinExpIn, sinExpOut)
MAROVEL_DEFINE_EASE(EaseSinExpInOut, EaseSinExpInOut, sinExpInOut)

#undef MAROVEL_DEFINE_EASE

// Delayed calls -----------------------------------------------------------------------------------------------

void delayToCallFunc(float delay, Node* node, std::function<void()> callback) {
    runDelayed(delay, node, CallFunc::create(std::move(callback)));
}

// The callback receives the node that ran the wait, so it need not capture it.
void delayToCallFuncN(float delay, Node* node, std::function<void(Node*)> callback) {
    runDelayed(delay, node, CallFuncN::create(std::move(callback)));
}
