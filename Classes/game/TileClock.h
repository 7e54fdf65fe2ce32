#pragma once
// The tile modes' clocks: their time counts every frame, their label refreshes on a beat of its own.
#include <utility>

#include "base/Director.h"
#include "scene/Node.h"

/// Seconds between two refreshes of a tile mode's clock label: 0.05 on screens drawn below the design size
/// (to spare the label), else 1/60. The scheduler carries the beat's remainder, so the label refreshes as
/// often at any refresh rate.
inline float tileClockInterval() {
    const float scaleX = eng::Director::instance().getScaleX();
    return scaleX > 0 && 1 / scaleX > 1 ? 0.05f : 1.0f / 60;
}

/// Runs a tile mode's clock on `layer`: `count` every frame, then `show` on the label's beat. The time is
/// counted every frame so that a result, a level's carried time or a time-out is the game time played at any
/// refresh rate, never the label's last reading, which trails it by up to a beat. Scheduling again (the next
/// run or level) keeps both timers and their order.
inline void scheduleTileClock(eng::Node& layer, eng::SchedulerCallback count, eng::SchedulerCallback show) {
    layer.schedule(std::move(count), 0, "clockCount");
    layer.schedule(std::move(show), tileClockInterval(), "clockLabel");
}
