#pragma once
// A scroll view of cells laid out in a row or a column, asked from a data source as they come into view.
// Cells that scroll out are kept in a queue for dequeueCell(), so a long list creates only about as many
// cells as fit in the view.
#include <vector>

#include "ui/ScrollView.h"

namespace eng {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    static constexpr long kInvalidIndex = -1;
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    /// Forgets the index (the cell is back in the queue).
    void reset() { idx_ = kInvalidIndex; }

private:
    long idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    /// Size of every cell unless tableCellSizeForIndex says otherwise.
    virtual Size cellSizeForTable(TableView*) { return {}; }
    virtual Size tableCellSizeForIndex(TableView* table, long) { return cellSizeForTable(table); }
    /// The cell for `idx`: take one from table->dequeueCell() or create a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    /// A tap (a touch that did not scroll) on `cell`.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    /// `cell` leaves the view and goes to the reuse queue.
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
public:
    enum class FillOrder { TopDown, BottomUp };

    /// A vertical table of `viewSize`; call reloadData() once the data source is set.
    static TableView* create(TableViewDataSource* dataSource, Size viewSize);

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    void setTableDelegate(TableViewDelegate* delegate);
    void setVerticalFillOrder(FillOrder order);
    FillOrder getVerticalFillOrder() const { return fillOrder_; }

    /// Asks the data source again for the count, sizes and the visible cells; shows the first cell.
    void reloadData();
    /// A cell from the reuse queue, or null when the queue is empty.
    TableViewCell* dequeueCell();
    /// The cell shown for `idx`, or null when it is not in view.
    TableViewCell* cellAtIndex(long idx) const;
    /// Asks the data source for the cell at `idx` again (if it is in view).
    void updateCellAtIndex(long idx);
    long getNumberOfCells() const { return cellCount_; }
    /// Container position at which cell `idx` starts at the view's top (vertical) or left (horizontal).
    Vec2 offsetForCellAtIndex(long idx) const;

protected:
    void onScrolled() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    bool initTable(TableViewDataSource* source, Size viewSize);
    /// Remembers the cell under `touch` (if any) as touched and tells the delegate to highlight it.
    void highlightCellUnder(const Touch* touch);
    /// Tells the delegate to unhighlight the touched cell and forgets it.
    void unhighlight();

private:
    bool isVertical() const { return getDirection() != Direction::Horizontal; }
    /// Cell position (bottom-left) inside the container.
    Vec2 cellOrigin(long idx) const;
    /// Extent of cell `idx` along the scroll axis.
    float cellLength(long idx) const;
    /// Index whose span contains `along` (distance from the start of the list), clamped to the cells.
    long indexFromDistance(float along) const;
    void recycle(size_t usedSlot);
    void placeCell(TableViewCell* cell, long idx);
    TableViewCell* cellUnderTouch(const Touch* touch) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::TopDown;
    long cellCount_ = 0;
    std::vector<float> positions_; // start of each cell along the scroll axis, plus the end
    std::vector<RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> freed_;
    std::vector<char> inUse_; // by index
    RefPtr<TableViewCell> touchedCell_;
};

} // namespace eng
