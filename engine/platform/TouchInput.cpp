/*
 * Tracks the fingers that are down and sends each change as a touch event holding one touch.
 * down() adds an entry to fingers_, move() looks it up, and up() and cancelAll() remove it before
 * dispatching. All of them fill the single shared event_ in dispatch().
 */
#include "platform/TouchInput.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"

namespace eng {

TouchInput::TouchInput() {
    fingers_.reserve(16);
    event_.touches.reserve(16);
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
    // The event is reused, so state left by the previous delivery is reset before listeners see
    // it.
    event_.resetPropagation();
    event_.setCurrentTarget(nullptr);
    Director::instance().getEventDispatcher().dispatchTouchEvent(&event_);
}

void TouchInput::down(int id, Vec2 location, double timestamp) {
    if (find(id)) {
        move(id, location, timestamp);
        return;
    }
    Touch* touch = new Touch();
    // Stored before the release below, which would otherwise drop the last reference.
    fingers_.emplace_back(id, touch);
    touch->release(); // the finger list keeps the only reference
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
    // This reference keeps the touch alive after forget() removes the list's own, so listeners
    // still receive a valid object while isDown() already answers false.
    RefPtr<Touch> touch = find(id);
    if (!touch) return;
    touch->setTouchInfo(id, location, timestamp, false);
    forget(id);
    dispatch(EventTouch::Phase::Ended, touch.get());
}

void TouchInput::cancelAll(double timestamp) {
    // Takes the newest finger first and tests the list again each round, so it copes with
    // listeners that change it. No new position is reported, so each touch keeps its last one.
    while (!fingers_.empty()) {
        RefPtr<Touch> touch = fingers_.back().second;
        fingers_.pop_back();
        touch->setTouchInfo(touch->getId(), touch->getLocation(), timestamp, false);
        dispatch(EventTouch::Phase::Cancelled, touch.get());
    }
}

} // namespace eng
