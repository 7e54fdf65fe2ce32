#pragma once
// The mode selection pages. The cells and sub-mode menus are being built; the page shows its title meanwhile.
#include "scene/Scene.h"

class GameSelectionLayer : public eng::Layer {
public:
    /// Page 0 or 1; the layer carries tag 101.
    static GameSelectionLayer* create(int page);
    bool init() override;
    int page = 0;
};
