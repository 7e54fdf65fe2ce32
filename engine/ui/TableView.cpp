/*
 * Shows a long list with few cells by giving cells only to the indexes in view. reloadData turns
 * the data source's sizes into running start positions, sizes the container and sets the offset;
 * that calls onScrolled, which recycles cells out of view and requests the missing ones. Shown
 * cells sit in used_, with inUse_ flagging their indexes, and recycled ones wait in freed_, so
 * these three must change together. Touch handlers add highlighting and taps to the inherited
 * dragging.
 */
#include "ui/TableView.h"

#include <algorithm>

#include "input/Touch.h"

namespace eng {

TableViewCell* TableViewCell::create() { return createAutoreleased<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    auto* table = new TableView();
    if (!table->initTable(dataSource, viewSize)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool TableView::initTable(TableViewDataSource* source, Size viewSize) {
    if (!initWithViewSize(viewSize, nullptr)) return false;
    dataSource_ = source;
    setDirection(Direction::Vertical);
    return true;
}

// The same object also receives the scroll notices. Both pointers are plain, so the delegate must
// outlive the table or be cleared with null.
void TableView::setTableDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    setDelegate(delegate);
}

void TableView::setVerticalFillOrder(FillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    if (!used_.empty()) reloadData();
}

// Old cells are recycled first, while cellCount_ and inUse_ still match their indexes. Positions
// and container size must be ready before the final offset is set, because that call places the
// new cells.
void TableView::reloadData() {
    while (!used_.empty()) recycle(used_.size() - 1);
    cellCount_ = dataSource_ ? std::max(0L, dataSource_->numberOfCellsInTableView(this)) : 0;
    positions_.assign(static_cast<size_t>(cellCount_) + 1, 0);
    for (long i = 0; i < cellCount_; ++i) {
        const Size s = dataSource_->tableCellSizeForIndex(this, i);
        positions_[i + 1] = positions_[i] + (isVertical() ? s.height : s.width);
    }
    inUse_.assign(static_cast<size_t>(cellCount_), 0);
    const float length = positions_.back();
    const Size view = getViewSize();
    getContainer()->setContentSize(isVertical() ? Size{view.width, std::max(length, view.height)}
                                                : Size{std::max(length, view.width), view.height});
    setContentOffset(offsetForCellAtIndex(0));
}

// The result is not clamped; setContentOffset does that. With ten cells of 50 in a view of 200,
// top-down, cell 0 gives 200 - (450 + 50) = -300, while cell 9 gives 150, which is later clamped
// to 0.
Vec2 TableView::offsetForCellAtIndex(long idx) const {
    if (cellCount_ == 0) return isVertical() && fillOrder_ == FillOrder::TopDown ? getMinContainerOffset() : Vec2{};
    idx = std::clamp(idx, 0L, cellCount_ - 1);
    const Vec2 origin = cellOrigin(idx);
    if (!isVertical()) return {-origin.x, 0};
    return {0, getViewSize().height - (origin.y + cellLength(idx))};
}

Vec2 TableView::cellOrigin(long idx) const {
    const float start = positions_[static_cast<size_t>(idx)];
    if (!isVertical()) return {start, 0};
    if (fillOrder_ == FillOrder::BottomUp) return {0, start};
    const float end = positions_[static_cast<size_t>(idx) + 1];
    // List distance runs down from the top but y runs up, so the cell's end becomes its bottom
    // edge.
    return {0, getContainer()->getContentSize().height - end};
}

float TableView::cellLength(long idx) const {
    return positions_[static_cast<size_t>(idx) + 1] - positions_[static_cast<size_t>(idx)];
}

// Needs at least one cell, or the clamp has no valid range. With starts 0, 50 and an end of 100, a
// distance of 50 gives cell 1, and 100 is clamped back to cell 1.
long TableView::indexFromDistance(float along) const {
    auto it = std::upper_bound(positions_.begin(), positions_.end(), along);
    const long idx = static_cast<long>(it - positions_.begin()) - 1;
    return std::clamp(idx, 0L, cellCount_ - 1);
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    TableViewCell* cell = freed_.back().get();
    cell->retain();
    cell->autorelease(); // outlives the queue's reference for the caller
    freed_.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    if (idx < 0 || idx >= cellCount_ || !inUse_[static_cast<size_t>(idx)]) return nullptr;
    for (const auto& cell : used_)
        if (cell->getIdx() == idx) return cell.get();
    return nullptr;
}

// The local reference keeps the cell alive between the lists. The delegate calls and the inUse_
// update come before reset because they need the index.
void TableView::recycle(size_t usedSlot) {
    RefPtr<TableViewCell> cell = used_[usedSlot];
    used_.erase(used_.begin() + static_cast<long>(usedSlot));
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell.get());
    if (cell->getIdx() >= 0 && cell->getIdx() < cellCount_) inUse_[static_cast<size_t>(cell->getIdx())] = 0;
    if (cell == touchedCell_) unhighlight();
    cell->reset();
    cell->removeFromParentAndCleanup(true);
    freed_.push_back(cell);
}

void TableView::placeCell(TableViewCell* cell, long idx) {
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(cellOrigin(idx));
    if (cell->getContentSize() == Size{}) {
        const Size view = getViewSize();
        cell->setContentSize(isVertical() ? Size{view.width, cellLength(idx)} : Size{cellLength(idx), view.height});
    }
    // A cell moved from another index is still a child of the container and must not be added
    // twice.
    if (!cell->getParent()) getContainer()->addChild(cell);
    used_.emplace_back(cell);
    inUse_[static_cast<size_t>(idx)] = 1;
}

// Also fills an index that has no cell yet, which is how onScrolled uses it. The old cell is
// recycled before the request so that the data source can dequeue it again. A null answer leaves
// the index empty, and the next scroll asks again while it is in view.
void TableView::updateCellAtIndex(long idx) {
    if (!dataSource_ || idx < 0 || idx >= cellCount_) return;
    for (size_t i = 0; i < used_.size(); ++i)
        if (used_[i]->getIdx() == idx) {
            recycle(i);
            break;
        }
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) return;
    // A data source that hands back a cell still shown elsewhere moves it here.
    for (size_t i = 0; i < used_.size(); ++i)
        if (used_[i].get() == cell) {
            inUse_[static_cast<size_t>(cell->getIdx())] = 0;
            used_.erase(used_.begin() + static_cast<long>(i));
            break;
        }
    // Covers a data source that returns a queued cell without dequeuing it, which would otherwise
    // be both shown and up for reuse.
    std::erase(freed_, RefPtr<TableViewCell>(cell));
    placeCell(cell, idx);
}

void TableView::onScrolled() {
    ScrollView::onScrolled();
    if (cellCount_ == 0 || !dataSource_) return;
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    float from, to; // visible span along the list, from its first cell
    if (!isVertical()) {
        from = -offset.x;
        to = from + view.width;
    } else if (fillOrder_ == FillOrder::BottomUp) {
        from = -offset.y;
        to = from + view.height;
    } else {
        const float height = getContainer()->getContentSize().height;
        // For a height of 500, a view of 200 and an offset of -300, the span is 0 to 200.
        from = height - (-offset.y + view.height);
        to = height - (-offset.y);
    }
    const long first = indexFromDistance(std::max(0.0f, from));
    // The small margin leaves out a cell that starts exactly at the far edge: with cells of 50 and
    // a span ending at 200, the last is 3, not 4.
    const long last = indexFromDistance(std::max(0.0f, to - 1e-3f));
    // Runs backwards because recycle erases from used_.
    for (size_t i = used_.size(); i-- > 0;) {
        const long idx = used_[i]->getIdx();
        if (idx < first || idx > last) recycle(i);
    }
    for (long idx = first; idx <= last; ++idx)
        if (!inUse_[static_cast<size_t>(idx)]) updateCellAtIndex(idx);
}

TableViewCell* TableView::cellUnderTouch(const Touch* touch) const {
    if (!isInsideView(touch->getLocation())) return nullptr;
    const Vec2 p = getContainer()->convertToNodeSpace(touch->getLocation());
    const Size view = getViewSize();
    for (const auto& cell : used_) {
        const float length = cellLength(cell->getIdx());
        // Hits count across the full width or height of the view, whatever the cell's own size.
        const Size span = isVertical() ? Size{view.width, length} : Size{length, view.height};
        if (Rect(cell->getPosition(), span).containsPoint(p)) return cell.get();
    }
    return nullptr;
}

void TableView::unhighlight() {
    // Clears the member before the callback, so a delegate that recycles this cell does not
    // trigger a second unhighlight.
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    touchedCell_ = nullptr;
    if (cell && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

void TableView::highlightCellUnder(const Touch* touch) {
    touchedCell_ = cellUnderTouch(touch);
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_.get());
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    highlightCellUnder(touch);
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    if (touchedCell_ && isTouchMoved()) unhighlight();
}

void TableView::onTouchEnded(Touch* touch) {
    RefPtr<TableViewCell> cell = touchedCell_;
    // Decided before unhighlight forgets the cell. The finger can slip onto a neighbour without
    // passing the drag threshold, so the cell under it is checked again.
    const bool tap = cell && !isTouchMoved() && cellUnderTouch(touch) == cell.get();
    unhighlight();
    ScrollView::onTouchEnded(touch);
    // Comes last, so the delegate may reload the table here; the local reference keeps the cell
    // alive.
    if (tap && tableDelegate_) tableDelegate_->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(Touch* touch) {
    unhighlight();
    ScrollView::onTouchCancelled(touch);
}

} // namespace eng
