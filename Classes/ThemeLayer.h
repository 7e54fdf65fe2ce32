#pragma once
// The colour theme screen. Its palette grid is still to come; the back button already leads home.
#include "scene/Scene.h"

class ThemeLayer : public eng::Layer {
public:
    static ThemeLayer* create();
    bool init() override;
    /// Slides the home screen back in from the left.
    void back(eng::Ref* sender);
};
