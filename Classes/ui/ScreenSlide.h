#pragma once
// The one slide of the screens: home, selection pages, colour themes, settings and the result screen's way
// back all move by the same 0.3 s exponential ease in and out.
#include "math/Geometry.h"

namespace eng {
class Action;
class ActionInterval;
class Node;
} // namespace eng

inline constexpr float kScreenSlideSeconds = 0.3f;

/// The slide of one screen to `target` (its parent's space).
eng::ActionInterval* screenSlide(eng::Vec2 target, float duration = kScreenSlideSeconds);

/// Swaps two screens: `incoming` (already in the scene, placed at `from`) slides to the origin, and
/// `outgoing` (when given) slides the other way, to -from, and removes itself. Answers the incoming slide.
eng::Action* slideScreens(eng::Node* incoming, eng::Node* outgoing, eng::Vec2 from);
