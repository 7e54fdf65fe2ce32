#pragma once
// The settings screen (its bars are being built; the screen is empty meanwhile).
#include "scene/Scene.h"

class SettingLayer : public eng::Layer {
public:
    static SettingLayer* create();
    bool init() override;
};
