#include "TableViewExt.h"

using namespace eng;

TableViewExt* TableViewExt::create(TableViewDataSource* dataSource, Size viewSize) {
    auto* table = new TableViewExt();
    table->initTable(dataSource, viewSize);
    table->autorelease();
    table->reloadData();
    return table;
}

bool TableViewExt::acceptsTouch(Touch* touch) const {
    if (!isVisible()) return false;
    const Vec2 local = convertTouchToNodeSpace(touch);
    const Size view = getViewSize();
    return Rect{0, 0, view.width, view.height}.containsPoint(local);
}
