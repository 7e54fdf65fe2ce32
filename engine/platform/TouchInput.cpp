/*
 * Keeps a list of the fingers that are down, each with its own Touch, and reports every change
 * through one reused event. A press takes a Touch from the spare pool or allocates one, and moves
 * update it in place. Lifting or cancelling removes the finger from the list, dispatches, then
 * offers the Touch back to the pool.
 */
#include "platform/TouchInput.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"

namespace eng {
namespace {
constexpr size_t kMaxSpare = 16; // fingers that can be down together on the devices the game meets
}

TouchInput::TouchInput() {
    fingers_.reserve(kMaxSpare);
    spare_.reserve(kMaxSpare);
    event_.touches.reserve(kMaxSpare);
}

// Taking the reference by value makes a count of 1 mean that nobody else holds the touch; one not
// pooled is let go on return.
void TouchInput::recycle(RefPtr<Touch> touch) {
    // A listener that kept the touch keeps its own object, which a later finger must not change.
    if (touch->refCount() == 1 && spare_.size() < kMaxSpare) spare_.push_back(std::move(touch));
}

Touch* TouchInput::find(int id) const {
    for (const auto& [fingerId, touch] : fingers_) {
        if (fingerId == id) return touch.get();
    }
    return nullptr;
}

void TouchInput::forget(int id) {
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].first == id) {
            fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void TouchInput::dispatch(EventTouch::Phase phase, Touch* touch) {
    event_.phase = phase;
    event_.touches.clear();
    event_.touches.push_back(touch);
    event_.resetPropagation();
    event_.setCurrentTarget(nullptr);
    Director::instance().getEventDispatcher().dispatchTouchEvent(&event_);
}

void TouchInput::down(int id, Vec2 location, double timestamp) {
    // A second entry for the same id would outlive its finger, since forget() erases just the
    // first match.
    if (find(id)) {
        move(id, location, timestamp);
        return;
    }
    Touch* touch = nullptr;
    if (spare_.empty()) {
        touch = new Touch();
        fingers_.emplace_back(id, touch);
        touch->release(); // the finger list keeps the only reference
    } else {
        // The raw pointer is taken before the move empties the spare slot, which pop_back() then
        // drops.
        touch = spare_.back().get();
        fingers_.emplace_back(id, std::move(spare_.back()));
        spare_.pop_back();
    }
    touch->setTouchInfo(id, location, timestamp, true);
    dispatch(EventTouch::Phase::Began, touch);
}

void TouchInput::move(int id, Vec2 location, double timestamp) {
    Touch* touch = find(id);
    if (!touch) return;
    touch->setTouchInfo(id, location, timestamp, false);
    dispatch(EventTouch::Phase::Moved, touch);
}

void TouchInput::up(int id, Vec2 location, double timestamp) {
    // This reference keeps the touch alive once forget() drops the list's own. Forgetting before
    // dispatch means listeners already see isDown(id) as false.
    RefPtr<Touch> touch = find(id);
    if (!touch) return;
    touch->setTouchInfo(id, location, timestamp, false);
    forget(id);
    dispatch(EventTouch::Phase::Ended, touch.get());
    recycle(std::move(touch));
}

void TouchInput::cancelAll(double timestamp) {
    while (!fingers_.empty()) {
        // Newest finger first: with 1, 2 and 3 pressed in turn and 2 lifted, 3 is cancelled before
        // 1.
        RefPtr<Touch> touch = fingers_.back().second;
        fingers_.pop_back();
        touch->setTouchInfo(touch->getId(), touch->getLocation(), timestamp, false);
        dispatch(EventTouch::Phase::Cancelled, touch.get());
        recycle(std::move(touch));
    }
}

} // namespace eng
