/*
 * Checks the layout helpers by exact numbers: rows and columns centred on their parent's origin, a
 * pair of nodes centred on a given height, and the circle against rectangle test. The nodes are
 * bare ones with only a size, so no scene or picture is involved.
 */
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "scene/Node.h"
#include "ui/LayoutHelpers.h"

using namespace eng;

class Layout : public test::HeadlessFixture {};

TEST_F(Layout, RowCentresChildrenWithPadding) {
    Node* row = Node::create();
    for (float width : {100.0f, 50.0f, 100.0f}) {
        Node* child = Node::create();
        child->setContentSize({width, 20});
        row->addChild(child);
    }
    // The widths and two gaps add up to 270, so the row starts at -135 and the first centre lies
    // at -85.
    alignChildrenHorizontallyWithPadding(row, 10);
    std::vector<float> xs;
    for (auto& c : row->getChildren()) xs.push_back(c->getPositionX());
    EXPECT_EQ(xs, (std::vector<float>{-85, 0, 85}));
}

TEST_F(Layout, ColumnRunsTopDownAndCountsScale) {
    Node* column = Node::create();
    Node* a = Node::create();
    a->setContentSize({10, 40});
    Node* b = Node::create();
    b->setContentSize({10, 40});
    b->setScaleY(0.5f);
    column->addChild(a);
    column->addChild(b);
    alignChildrenVerticallyWithPadding(column, 10);
    EXPECT_FLOAT_EQ(a->getPositionY(), 15); // total 70: top edge at 35
    // The scaled height of 20 counts: a ends at -5, the gap at -15, and b's centre is 10 lower.
    EXPECT_FLOAT_EQ(b->getPositionY(), -25);
}

TEST(LayoutHitTest, CircleAgainstRectangle) {
    const Rect r{0, 0, 100, 50};
    struct Case {
        Vec2 centre;
        float radius;
        bool hit;
    } cases[] = {{{50, 25}, 0.1f, true}, {{110, 25}, 10.5f, true}, {{110, 25}, 9.5f, false},
                 {{107, 57}, 10, true}, {{108, 58}, 10, false}};
    // The last two cases are about the corner: (107,57) is 9.9 away from it and hits, (108,58) is
    // 11.3 away and misses, though a box around the circle would overlap in both.
    for (const Case& c : cases) {
        EXPECT_EQ(isCircleIntersectsRect(c.centre, c.radius, r), c.hit) << c.centre.x << "," << c.centre.y;
        // The same rectangle given from its far corner with a negative size.
        EXPECT_EQ(isCircleIntersectsRect(c.centre, c.radius, Rect{100, 50, -100, -50}), c.hit)
            << "negative size: " << c.centre.x << "," << c.centre.y;
    }
}

TEST_F(Layout, CoupleIsCentredWithGap) {
    Node* top = Node::create();
    top->setContentSize({10, 60});
    Node* bottom = Node::create();
    bottom->setContentSize({10, 20});
    updateCouplePosY(top, bottom, 100, 10);
    // Total 90: the pair spans 55..145; top's bottom edge at 85, bottom's top edge at 75.
    EXPECT_FLOAT_EQ(top->getPositionY(), 85);
    EXPECT_FLOAT_EQ(bottom->getPositionY(), 75);
    // The anchors sit on the facing edges, so the y positions above are those edges and differ by
    // exactly the gap.
    EXPECT_EQ(top->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(bottom->getAnchorPoint(), Vec2(0.5f, 1));
}
