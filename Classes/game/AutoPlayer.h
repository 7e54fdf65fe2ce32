#pragma once
// A perfect player for unattended runs: finds the tile board on screen and taps its lowest black tile.
#include <optional>

#include "math/Geometry.h"

class GameLayer;

class AutoPlayer {
public:
    /// Called once per frame; answers where to tap this frame, if anywhere (design units).
    std::optional<eng::Vec2> nextTap();
    /// Frames between two taps (a quick but human rhythm).
    int tapInterval = 6;

private:
    static GameLayer* findBoard();
    int framesSinceTap_ = 1 << 20;
};
