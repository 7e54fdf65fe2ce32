#pragma once
// The refresh interval of the tile modes' clocks.
#include "base/Director.h"

/// Seconds between two clock steps: 0.05 on screens drawn below the design size (to spare the label), else
/// every frame.
inline float tileClockInterval() {
    const float scaleX = eng::Director::instance().getScaleX();
    return scaleX > 0 && 1 / scaleX > 1 ? 0.05f : 1.0f / 60;
}
