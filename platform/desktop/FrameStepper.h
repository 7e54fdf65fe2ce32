#pragma once
// Game frames of a fixed step, the same in the window and in the headless runner: frame N ends at game time
// N / HZ, and with a fixed epoch the wall clock reads epoch + game time. A run in one is a run in the other.
#include <optional>

namespace marovel {

/// The step of a run when neither --refresh nor the display gives one.
constexpr double kDefaultRefresh = 60;

class FrameStepper {
public:
    FrameStepper(double refresh, std::optional<double> epoch);

    double refresh() const { return refresh_; }
    float step() const { return step_; }
    /// Frames run so far, including those the app spent in the background.
    unsigned long long frames() const { return frames_; }
    /// Game time at the end of the frames run so far.
    double gameTime() const { return frames_ / refresh_; }
    /// Whole frames in `seconds` of game time (the nearest count).
    unsigned long long framesIn(double seconds) const;

    /// One frame: the fixed clock, the bot's turn, the director's frame (drawn unless `draw` is false).
    void run(bool draw = true);

private:
    double refresh_;
    float step_;
    std::optional<double> epoch_;
    unsigned long long frames_ = 0;
};

} // namespace marovel
