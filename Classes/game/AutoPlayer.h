#pragma once
// A perfect player for unattended runs: finds the tile board on screen and taps its lowest black tile,
// through the same touch path as a finger.
#include <optional>

#include "math/Geometry.h"
#include "platform/TouchInput.h"

class GameLayer;

class AutoPlayer {
public:
    /// Runs once per frame: lifts last frame's finger, or presses the next tile when one is due.
    void step();
    /// Where a tap would land this frame, if one is due (design units).
    std::optional<eng::Vec2> nextTap();
    /// Frames between two taps (quick, but a rhythm a person could keep).
    int tapInterval = 6;

private:
    static GameLayer* findBoard();
    static constexpr int kFingerId = 100; // apart from real fingers
    eng::TouchInput input_;
    std::optional<eng::Vec2> pressed_;
    int framesSinceTap_ = 1 << 20;
};
