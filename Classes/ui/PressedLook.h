#pragma once
// One pressed look for the game's picture buttons: while a finger is on the item its picture shows a little
// darker and smaller about its centre, and goes back when the finger leaves or lifts (the menu selects and
// unselects the item). The item's size, place and touch area do not change.
#include "math/Geometry.h"

namespace eng {
class MenuItemSprite;
class Node;
} // namespace eng

/// How much of its colour a pressed picture keeps, and its size then.
constexpr float kPressedShade = 0.8f;
constexpr float kPressedScale = 0.95f;

/// Makes `pressed` (a copy of the item's normal picture, in its colour) the picture the item shows while it
/// is pressed.
void givePressedLook(eng::MenuItemSprite* item, eng::Node* pressed);
