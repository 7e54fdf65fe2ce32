#pragma once
// Row and column layout of a node's children, and a circle-rectangle hit test.
#include "math/Geometry.h"

namespace eng {
class Label;
class Node;
}

/// Places the children in a row centred on the parent's origin, `padding` apart, at y = 0.
void alignChildrenHorizontallyWithPadding(eng::Node* node, float padding);
/// Places the children in a column centred on the parent's origin, top first, `padding` apart, at x = 0.
void alignChildrenVerticallyWithPadding(eng::Node* node, float padding);
/// Whether a circle and a rectangle overlap.
bool isCircleIntersectsRect(eng::Vec2 centre, float radius, const eng::Rect& rect);
/// Keeps `label`'s text inside `box` (in its parent's units, at its current scale): shrunk, then wrapped
/// where the language allows, never below half its size.
void fitLabelInBox(eng::Label* label, eng::Size box);
/// Stacks `top` over `bottom`, the pair centred on y = `centre` with `gap` between them.
void updateCouplePosY(eng::Node* top, eng::Node* bottom, float centre, float gap);
