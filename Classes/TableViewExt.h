#pragma once
// A table view whose touch test uses only its own visibility and its own rectangle, so it keeps working
// inside layers that slide in and out. It follows up to three fingers: one drags and highlights the cell
// under it; a second stops the drag, unhighlights that cell and starts a pinch (midpoint and distance).
#include "ui/TableView.h"

class TableViewExt : public eng::TableView {
public:
    static TableViewExt* create(eng::TableViewDataSource* dataSource, eng::Size viewSize);

    /// One finger: where it went down; two: their midpoint (view space).
    eng::Vec2 getTouchPoint() const { return touchPoint_; }
    /// The distance between the two fingers when the second went down (container space); 0 with one.
    float getTouchLength() const { return touchLength_; }

protected:
    bool acceptsTouch(eng::Touch* touch) const override;
    bool onTouchBegan(eng::Touch* touch) override;

private:
    eng::Vec2 touchPoint_;
    float touchLength_ = 0;
};
