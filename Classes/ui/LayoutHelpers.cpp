/*
 * Places nodes by their scaled content size, so a child's own scale counts in the layout. The two
 * align functions measure the whole run first, then walk the children from the leading edge. The
 * label fit passes its limits on to the label, and the circle test is plain geometry. No state is
 * kept between calls.
 */
#include "ui/LayoutHelpers.h"

#include <algorithm>

#include "scene/Node.h"
#include "text/Label.h"

using namespace eng;

namespace {
float scaledWidth(const Node* n) { return n->getContentSize().width * n->getScaleX(); }
float scaledHeight(const Node* n) { return n->getContentSize().height * n->getScaleY(); }
} // namespace

void fitLabelInBox(Label* label, Size box) {
    if (!label || label->getScaleX() <= 0 || label->getScaleY() <= 0) return;
    // The fit box is in the label's own units: a box 100 wide at scale 0.5 becomes 200, and a zero
    // side stays zero.
    label->setFitBox({box.width / label->getScaleX(), box.height / label->getScaleY()});
}

void alignChildrenHorizontallyWithPadding(Node* node, float padding) {
    if (!node) return;
    const auto& children = node->getChildren();
    float total = 0;
    for (const auto& child : children) total += scaledWidth(child.get());
    if (!children.empty()) total += padding * static_cast<float>(children.size() - 1);
    // Widths 40 and 20 with padding 10 total 70: x starts at -35, and the positions are -15 and
    // 25, which centres the row for children anchored in their middle.
    float x = -total / 2;
    for (const auto& child : children) {
        const float width = scaledWidth(child.get());
        child->setPosition(x + width / 2, 0);
        x += width + padding;
    }
}

void alignChildrenVerticallyWithPadding(Node* node, float padding) {
    if (!node) return;
    const auto& children = node->getChildren();
    float total = 0;
    for (const auto& child : children) total += scaledHeight(child.get());
    if (!children.empty()) total += padding * static_cast<float>(children.size() - 1);
    float y = total / 2;
    for (const auto& child : children) {
        const float height = scaledHeight(child.get());
        child->setPosition(0, y - height / 2);
        y -= height + padding;
    }
}

bool isCircleIntersectsRect(Vec2 centre, float radius, const Rect& rect) {
    // A rectangle of negative size spans from its origin back to origin + size: clamp to its real bounds.
    const auto [left, right] = std::minmax({rect.getMinX(), rect.getMaxX()});
    const auto [bottom, top] = std::minmax({rect.getMinY(), rect.getMaxY()});
    const float x = std::clamp(centre.x, left, right);
    const float y = std::clamp(centre.y, bottom, top);
    const float dx = centre.x - x, dy = centre.y - y;
    // Strict, so a circle that just touches an edge does not count.
    return dx * dx + dy * dy < radius * radius;
}

void updateCouplePosY(Node* top, Node* bottom, float centre, float gap) {
    if (!top || !bottom) return;
    const float h1 = scaledHeight(top), h2 = scaledHeight(bottom);
    // Heights 30 and 10 with gap 10 around 0 total 50: the upper node spans -5 to 25, the lower
    // one -25 to -15.
    const float total = h1 + h2 + gap;
    top->setAnchorPoint({0.5f, 0});
    top->setPositionY(centre - h1 + total / 2);
    bottom->setAnchorPoint({0.5f, 1});
    bottom->setPositionY(centre - total / 2 + h2);
}
