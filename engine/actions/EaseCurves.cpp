/*
 * Implements the easing curves as pure functions of progress, with no shared state. The in-out
 * forms double t and run a scaled curve in each half, meeting at 0.5. Where a formula only comes
 * close to 0 or 1 at an end, an explicit test returns the exact value.
 */
#include "actions/EaseCurves.h"

#include <cmath>
#include <numbers>

namespace eng::ease {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Makes backIn() dip to about -0.1 near t = 0.42 before it rises.
constexpr float kBackOvershoot = 1.70158f;
// The in-out back curve overshoots more so that each half reaches the same depth as the one-sided curves.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
// 2^(10 (t - 1)) does not start at 0; shifting by its value at t = 0 and rescaling keeps both ends exact.
constexpr float kExpFloor = 1.0f / 1024.0f;

// Four arcs of the same parabola, shifted so that neighbours meet at 1. The second bottoms out at
// 0.75 when t = 1.5 / 2.75 and is back at 0.25 + 0.75 = 1 when t = 2 / 2.75. Changing one constant
// alone makes the curve jump.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

float linear(float t) { return t; }

float polyIn(float t, float rate) { return std::pow(t, rate); }

// The inverse of polyIn(): with rate 2, 0.25 becomes 0.5. The rate must not be 0.
float polyOut(float t, float rate) { return std::pow(t, 1 / rate); }

float polyInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

float exponentialIn(float t) {
    if (t <= 0) return 0;
    return (std::exp2(10 * (t - 1)) - kExpFloor) / (1 - kExpFloor);
}

float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::exp2(-10 * t); }

float exponentialInOut(float t) {
    // Without this the ends would be about 0.0005 and 0.9995.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    t *= 2;
    if (t < 1) return 0.5f * std::exp2(10 * (t - 1));
    return 0.5f * (2 - std::exp2(-10 * (t - 1)));
}

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }

float sineOut(float t) { return std::sin(t * kPi / 2); }

float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // A quarter period of shift puts the sine at its extreme where t reaches 1, so the curve
    // arrives at exactly 1. The period is a divisor and must not be 0.
    const float s = period / 4;
    t -= 1;
    return -std::exp2(10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float s = period / 4;
    return std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float s = period / 4;
    // t now runs from -1 to 1; at 0 both branches give 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::exp2(10 * t) * std::sin((t - s) * 2 * kPi / period);
    return 0.5f * std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float backIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

// Equals 1 - backIn(1 - t), so it overshoots above 1 near the end.
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float backInOut(float t) {
    t *= 2;
    if (t < 1) return t * t * ((kBackInOutOvershoot + 1) * t - kBackInOutOvershoot) / 2;
    t -= 2;
    return t * t * ((kBackInOutOvershoot + 1) * t + kBackInOutOvershoot) / 2 + 1;
}

float bounceIn(float t) { return 1 - bounceTime(1 - t); }

float bounceOut(float t) { return bounceTime(t); }

float bounceInOut(float t) {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

} // namespace eng::ease
