#pragma once
// Time curves of the ease wrappers: each maps progress t in [0, 1] to eased progress, with f(0) = 0 and
// f(1) = 1. Back, elastic and bounce curves leave [0, 1] on the way.
namespace eng::ease {

float linear(float t);

/// Polynomial curves: t^rate, its mirror, and both halves joined at t = 0.5.
float polyIn(float t, float rate);
float polyOut(float t, float rate);
float polyInOut(float t, float rate);

float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

/// `period` in units of t (0.3 is the usual spring); the in-out form is usually given 0.3 * 1.5.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);

float backIn(float t);
float backOut(float t);
float backInOut(float t);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

} // namespace eng::ease
