/*
 * Gives wall time from the system clock or a pinned value plus an offset, and a separate counter
 * that ignores both.
 */
#include "base/Clock.h"

#include <SDL.h>

#include <chrono>

namespace eng {
namespace {
double g_fixedNow = -1;
double g_offset = 0;
} // namespace

double Clock::now() {
    if (g_fixedNow >= 0) return g_fixedNow + g_offset;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + g_offset;
}

double Clock::monotonic() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void Clock::setFixedNow(double seconds) {
    g_fixedNow = seconds;
    // Drops earlier advances: pinned at 100 and advanced by 5, now() gives 105; pinning at 200
    // then gives 200.
    g_offset = 0;
}

void Clock::advance(double seconds) { g_offset += seconds; }

} // namespace eng
