#include "ThemeLayer.h"

ThemeLayer* ThemeLayer::create() { return eng::createAutoreleased<ThemeLayer>(); }

bool ThemeLayer::init() {
    if (!Layer::init()) return false;
    addChild(eng::LayerColor::create({60, 60, 60, 255}));
    return true;
}
