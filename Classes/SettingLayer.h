#pragma once
// The settings screen. Its sound, rate, contact and more-games bars are still to come; the back bar already
// leads home.
#include "scene/Scene.h"

class SettingLayer : public eng::Layer {
public:
    static SettingLayer* create();
    bool init() override;
    /// Slides the home screen back in from the right.
    void onBackClicked(eng::Ref* sender);
};
