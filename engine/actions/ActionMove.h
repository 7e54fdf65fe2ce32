#pragma once
// Moves. The relative moves apply the change since their last update, so several of them on one node (and
// any other change of its position meanwhile) add up instead of overwriting each other.
#include "actions/Action.h"
#include "math/Geometry.h"

namespace eng {

/// Moves the target by `delta` design units over the duration.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool initWithDuration(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

/// Moves the target to `position`, measured from wherever it stands when the action starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool initWithDuration(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    /// A move to a point has no reverse: null, logged.
    MoveBy* reverse() const override;

protected:
    Vec2 endPosition_;
};

/// Moves by `delta` while hopping `jumps` times to `height` units above the straight path.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    bool initWithDuration(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

/// Hops to `position` (the delta is taken when the action starts).
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 position, float height, int jumps);
    bool initWithDuration(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    /// A hop to a point has no reverse: null, logged.
    JumpBy* reverse() const override;

protected:
    Vec2 endPosition_;
};

} // namespace eng
