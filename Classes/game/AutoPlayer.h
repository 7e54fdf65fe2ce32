#pragma once
// A perfect player for unattended runs: finds the tile board on screen and taps its lowest black tile,
// through the same touch path as a finger. On a scrolling board it taps each tile as it comes down past the
// middle of the screen, as fast as the board needs; the launch option autoplayMissAfter makes it stop
// hitting at that score so the next tile passes.
#include <optional>

#include "math/Geometry.h"
#include "platform/TouchInput.h"

class GameLayer;
namespace eng {
class Sprite;
}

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
    /// Where to tap `tile` on a scrolling board this frame, if now is the time.
    std::optional<eng::Vec2> scrollingTap(GameLayer& board, eng::Sprite& tile) const;
    static constexpr int kFingerId = 100; // apart from real fingers
    eng::TouchInput input_;
    std::optional<eng::Vec2> pressed_;
    int framesSinceTap_ = 1 << 20;
};
