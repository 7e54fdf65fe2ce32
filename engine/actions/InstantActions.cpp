/*
 * Does its work in a single update() and ignores the progress value passed in. Each class applies
 * one effect to the target or calls a function, and does nothing when the target or function it
 * needs is missing. Actions with parameters store them in create(), and clone() passes them to
 * create() again. The two that call back hold references during the call, because the callee may
 * tear down what is running.
 */
#include "actions/InstantActions.h"

#include "scene/Node.h"

namespace eng {

Show* Show::create() { return createAutoreleased<Show>(); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return Show::create(); }

FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createAutoreleased<Hide>(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return Hide::create(); }

FiniteTimeAction* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }

void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }

// Flipping twice restores the visibility, so the action is its own reverse.
ToggleVisibility* ToggleVisibility::reverse() const { return clone(); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createInitialised<RemoveSelf>([&](RemoveSelf& a) {
        a.cleanup_ = cleanup;
        return true;
    });
}

void RemoveSelf::update(float) {
    if (!target_) return;
    // Held: with cleanup this stops every action of the node, this one included.
    RefPtr<Node> node(target_);
    node->removeFromParentAndCleanup(cleanup_);
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

Place* Place::create(Vec2 position) {
    return createInitialised<Place>([&](Place& a) {
        a.position_ = position;
        return true;
    });
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Place* Place::clone() const { return Place::create(position_); }

CallFunc* CallFunc::create(std::function<void()> function) {
    return createInitialised<CallFunc>([&](CallFunc& a) {
        a.function_ = std::move(function);
        return true;
    });
}

void CallFunc::update(float) {
    // Held: the function may drop the last other reference to this action (a stopped sequence, a pool).
    RefPtr<CallFunc> self(this);
    // Calling an empty std::function would throw, so an empty one is skipped.
    if (function_) function_();
}

// Copies the std::function, so state it captured by value is separate in the clone.
CallFunc* CallFunc::clone() const { return CallFunc::create(function_); }

// A call cannot be undone; played in reverse, the function is simply called again.
CallFunc* CallFunc::reverse() const { return clone(); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createInitialised<CallFuncN>([&](CallFuncN& a) {
        a.function_ = std::move(function);
        return true;
    });
}

void CallFuncN::update(float) {
    if (!target_ || !function_) return;
    // Both are held until the call returns, as the function may remove the node and release this
    // action with it.
    RefPtr<CallFuncN> self(this);
    RefPtr<Node> node(target_);
    function_(node.get());
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(function_); }

CallFuncN* CallFuncN::reverse() const { return clone(); }

} // namespace eng
