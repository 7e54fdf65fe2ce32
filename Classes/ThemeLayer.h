#pragma once
// The colour theme screen (the palette grid is being built; the screen is empty meanwhile).
#include "scene/Scene.h"

class ThemeLayer : public eng::Layer {
public:
    static ThemeLayer* create();
    bool init() override;
};
