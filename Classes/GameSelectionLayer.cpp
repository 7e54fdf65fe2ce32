#include "GameSelectionLayer.h"

GameSelectionLayer* GameSelectionLayer::create(int page) {
    auto* layer = new GameSelectionLayer();
    layer->page = page;
    layer->init();
    layer->setTag(101);
    layer->autorelease();
    return layer;
}

bool GameSelectionLayer::init() {
    if (!Layer::init()) return false;
    addChild(eng::LayerColor::create({40, 40, 40, 255}));
    return true;
}
