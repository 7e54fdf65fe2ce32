#include "SettingLayer.h"

SettingLayer* SettingLayer::create() { return eng::createAutoreleased<SettingLayer>(); }

bool SettingLayer::init() {
    if (!Layer::init()) return false;
    addChild(eng::LayerColor::create({60, 60, 60, 255}));
    return true;
}
