#include "actions/Action.h"

#include <algorithm>
#include <limits>

namespace eng {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; the smallest positive value finishes on the first step.
    duration_ = duration > 0 ? duration : std::numeric_limits<float>::epsilon();
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    update(std::clamp(elapsed_ / duration_, 0.0f, 1.0f));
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
