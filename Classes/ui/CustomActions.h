#pragma once
// The game's own actions: a random, optionally fading shake; moves that write only the coordinates they
// change; circular and sine-exponential eases; and delayed callbacks that replace each other on a node.
#include <functional>

#include "actions/ActionEase.h"
#include "actions/ActionMove.h"
#include "math/Geometry.h"

namespace eng {
class Node;
}

/// Shakes its node by random offsets up to `strength` around wherever the node is moved meanwhile.
class Shake : public eng::ActionInterval {
public:
    /// A fading shake with a new offset on every frame.
    static Shake* create(float duration, eng::Vec2 strength);
    static Shake* create(float duration, eng::Vec2 strength, bool dampening);
    static Shake* create(float duration, eng::Vec2 strength, int shakeCount);
    /// `shakeCount` new offsets over the duration (0: one every update); `dampening` fades to zero at the end.
    static Shake* create(float duration, eng::Vec2 strength, bool dampening, int shakeCount);

    Shake* clone() const override;
    /// A shake has no reverse: logs and answers a clone.
    Shake* reverse() const override;
    void startWithTarget(eng::Node* target) override;
    /// Takes the last offset back off the node.
    void stop() override;
    void update(float t) override;

    bool init(float duration, eng::Vec2 strength, bool dampening, int shakeCount);
    eng::Vec2 getAmplitude() const { return amplitude_; }
    /// Takes effect at the next update (a fading shake overwrites it there).
    void setAmplitude(eng::Vec2 amplitude) { amplitude_ = amplitude; }

private:
    float stepInterval_ = 0;
    float nextStepTime_ = 0;
    bool dampening_ = true;
    eng::Vec2 strength_;
    eng::Vec2 lastOffset_;
    eng::Vec2 amplitude_;
};

/// A relative move that writes only the coordinates its delta changes, so a one-axis move leaves the other
/// axis to other actions.
class MoveByExt : public eng::MoveBy {
public:
    static MoveByExt* create(float duration, eng::Vec2 delta);
    MoveByExt* clone() const override;
    MoveByExt* reverse() const override;
    void update(float t) override;
};

/// Moves the node's x to an absolute value; only x is written.
class MoveToX : public MoveByExt {
public:
    static MoveToX* create(float duration, float x);
    MoveToX* clone() const override;
    /// A move to an absolute coordinate is its own reverse.
    MoveToX* reverse() const override;
    void startWithTarget(eng::Node* target) override;
    bool initWithDuration(float duration, float value);

protected:
    float value_ = 0; // x here, y in MoveToY
};

/// Moves the node's y to an absolute value; only y is written.
class MoveToY : public MoveToX {
public:
    static MoveToY* create(float duration, float y);
    MoveToY* clone() const override;
    MoveToY* reverse() const override;
    void startWithTarget(eng::Node* target) override;
};

// Ease wrappers: `create` gives null for a null inner action; `reverse` wraps the inner reverse in the
// mirrored curve.
#define MAROVEL_DECLARE_EASE(Name)                          \
    class Name : public eng::ActionEase {                   \
    public:                                                 \
        static Name* create(eng::ActionInterval* action);   \
        Name* clone() const override;                       \
        eng::ActionEase* reverse() const override;          \
        void update(float t) override;                      \
    };

MAROVEL_DECLARE_EASE(EaseCircleIn)
MAROVEL_DECLARE_EASE(EaseCircleOut)
MAROVEL_DECLARE_EASE(EaseCircleInOut)
MAROVEL_DECLARE_EASE(EaseSinExpIn)
MAROVEL_DECLARE_EASE(EaseSinExpOut)
MAROVEL_DECLARE_EASE(EaseSinExpInOut)

#undef MAROVEL_DECLARE_EASE

/// Calls `callback` after `delay` seconds on `node`'s clock, cancelling any delayed call still pending there.
void delayToCallFunc(float delay, eng::Node* node, std::function<void()> callback);
/// The same with a callback that receives the node.
void delayToCallFuncN(float delay, eng::Node* node, std::function<void(eng::Node*)> callback);
