#pragma once
// A table view whose touch test uses only its own visibility and its own rectangle, so it keeps working
// inside layers that slide in and out.
#include "ui/TableView.h"

class TableViewExt : public eng::TableView {
public:
    static TableViewExt* create(eng::TableViewDataSource* dataSource, eng::Size viewSize);

protected:
    bool acceptsTouch(eng::Touch* touch) const override;
};
