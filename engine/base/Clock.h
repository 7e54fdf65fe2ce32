#pragma once
// The one clock of the program: wall-clock seconds and a monotonic high-resolution counter. Tests set it.
#include <cstdint>

namespace eng {

class Clock {
public:
    /// Wall-clock seconds since the epoch (plus any test offset, or the fixed time tests set).
    static double now();
    /// Monotonic seconds from the performance counter (event time stamps).
    static double monotonic();
    /// Fixes now() at `seconds` (tests); a negative value returns to the real clock.
    static void setFixedNow(double seconds);
    /// Moves now() forward by `seconds` (tests; the fixed clock or the real one).
    static void advance(double seconds);
};

} // namespace eng
