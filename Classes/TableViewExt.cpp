/*
 * Decides which fingers the table follows and records where a one-finger or two-finger gesture
 * started. acceptsTouch() tests a new touch, and onTouchBegan() passes it to the scroll view
 * before choosing between a cell highlight and a pinch.
 */
#include "TableViewExt.h"

#include "input/Touch.h"

using namespace eng;

namespace {
constexpr size_t kMaxTrackedTouches = 3;
}

TableViewExt* TableViewExt::create(TableViewDataSource* dataSource, Size viewSize) {
    auto* table = new TableViewExt();
    table->initTable(dataSource, viewSize);
    table->autorelease();
    table->reloadData();
    return table;
}

bool TableViewExt::acceptsTouch(Touch* touch) const {
    // "Moved" is about the gesture under way: once its fingers are all up, the next touch starts clean.
    const bool gestureMoved = !trackedTouches().empty() && isTouchMoved();
    if (!isVisible() || trackedTouches().size() >= kMaxTrackedTouches || gestureMoved) return false;
    const Vec2 local = convertTouchToNodeSpace(touch);
    const Size view = getViewSize();
    return Rect{0, 0, view.width, view.height}.containsPoint(local);
}

bool TableViewExt::onTouchBegan(Touch* touch) {
    // Both values are read before the base call, which can change the list of tracked touches.
    const size_t earlier = trackedTouches().size();
    Touch* first = earlier > 0 ? trackedTouches().front() : nullptr;
    if (!ScrollView::onTouchBegan(touch)) return false;
    if (earlier == 0) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchLength_ = 0;
        highlightCellUnder(touch);
        return true;
    }
    if (earlier == 1) {
        touchPoint_ = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(touch)) * 0.5f;
        const Node* container = getContainer();
        // Measured in the container's own units: at scale 2, fingers 200 view units apart give
        // 100.
        touchLength_ = container->convertTouchToNodeSpace(first).distance(container->convertTouchToNodeSpace(touch));
    }
    // A third finger also arrives here, leaving the midpoint and distance of the first two as they
    // were.
    stopDragging();
    unhighlight();
    return true;
}
