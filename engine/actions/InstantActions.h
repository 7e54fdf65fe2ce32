#pragma once
// Actions that happen at once: visibility, placement, removal and callbacks.
#include <functional>

#include "actions/Action.h"
#include "math/Geometry.h"

namespace eng {

/// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
    FiniteTimeAction* reverse() const override;
};

/// Hides the target.
class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
    FiniteTimeAction* reverse() const override;
};

/// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

/// Removes the target from its parent (with cleanup: its actions and callbacks stop too).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init() { return true; }
    void update(float t) override;
    RemoveSelf* clone() const override;

private:
    bool cleanup_ = true;
};

/// Puts the target at `position`.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    bool init() { return true; }
    void update(float t) override;
    Place* clone() const override;

private:
    Vec2 position_;
};

/// Calls a function. The function may stop the action, its sequence or remove the node.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init() { return true; }
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

private:
    std::function<void()> function_;
};

/// Calls a function with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init() { return true; }
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

private:
    std::function<void(Node*)> function_;
};

} // namespace eng
