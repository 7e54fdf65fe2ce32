#pragma once
// Actions change a node over time. An action object may be run again after it finished (pools reuse them),
// so every run starts from startWithTarget().
#include <cmath>

#include "base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /// Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    /// Called once when the action ends or is removed; the target is dropped.
    virtual void stop();
    virtual bool isDone() const { return true; }
    /// Advances by dt seconds of this frame.
    virtual void step(float dt);
    /// Applies progress t in [0, 1] (for interval actions, after easing).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTarget(Node* target) { target_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    /// Never ends on its own (a repetition for ever, or a group holding one): its duration is infinite.
    bool isEndless() const { return std::isinf(duration_); }
    /// A fresh, unstarted copy (auto-released); null (logged) when this kind cannot be copied.
    virtual FiniteTimeAction* clone() const;
    /// The action that undoes this one (auto-released); null (logged) when there is none.
    virtual FiniteTimeAction* reverse() const;

protected:
    float duration_ = 0;
};

/// Runs over `duration` seconds and maps elapsed time to update(t) with t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

protected:
    float elapsed_ = 0;
};

/// Happens at once: update(1) on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

/// Builds a T with `new`, runs `initialise(T&)` and auto-releases it; null when the initialiser refuses.
template <class T, class Init>
T* createInitialised(Init&& initialise) {
    T* object = new T();
    if (!initialise(*object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace eng
