#include "actions/Action.h"

#include <algorithm>

#include "base/Log.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

FiniteTimeAction* FiniteTimeAction::clone() const {
    log("FiniteTimeAction::clone() - this action cannot be copied");
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    log("FiniteTimeAction::reverse() - this action has no reverse");
    return nullptr;
}

ActionInterval* ActionInterval::clone() const {
    log("ActionInterval::clone() - this action cannot be copied");
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    log("ActionInterval::reverse() - this action has no reverse");
    return nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    // Zero (or a negative or NaN mistake) means "over in the frame that starts it": step() maps it to t = 1.
    duration_ = duration > 0 ? duration : 0;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    // The first frame counts as every other: a 0.1-s move at 60 Hz is over in its sixth frame, not late.
    elapsed_ += dt;
    // Frame steps summed in floats fall short of the end by a rounding error (sixty 1/60-s steps make
    // 0.9999999 s): within a tenth of a millisecond, far less than any frame, the action is at its end.
    constexpr float kRoundingSlack = 1e-4f;
    if (elapsed_ < duration_ && duration_ - elapsed_ <= kRoundingSlack) elapsed_ = duration_;
    const float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

} // namespace eng
