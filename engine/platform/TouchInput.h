#pragma once
// Turns platform finger reports into EventTouch deliveries through the director's dispatcher. One Touch
// object lives per finger id while it is down, so listeners can follow it from began to ended.
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "input/Event.h"
#include "input/Touch.h"

namespace eng {

class TouchInput {
public:
    TouchInput();
    /// A finger went down at `location` (design units) at `timestamp` (Clock::monotonic seconds).
    /// A second down for an id already down is treated as a move.
    void down(int id, Vec2 location, double timestamp);
    /// A finger that is down moved; unknown ids are ignored.
    void move(int id, Vec2 location, double timestamp);
    /// A finger lifted; unknown ids are ignored.
    void up(int id, Vec2 location, double timestamp);
    /// Cancels every finger that is down (the app lost focus).
    void cancelAll(double timestamp);
    bool isDown(int id) const { return find(id) != nullptr; }
    size_t downCount() const { return fingers_.size(); }

private:
    Touch* find(int id) const;
    void dispatch(EventTouch::Phase phase, Touch* touch);
    void forget(int id);
    void recycle(RefPtr<Touch> touch);

    std::vector<std::pair<int, RefPtr<Touch>>> fingers_;
    // Touches of lifted fingers that nobody else holds, reused by the next fingers: no allocation per tap.
    std::vector<RefPtr<Touch>> spare_;
    EventTouch event_; // reused: no allocation per event in steady state
};

} // namespace eng
