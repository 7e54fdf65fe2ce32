#pragma once
// The splash: the logo on black for 3.5 seconds over the first home screen; it swallows every touch.
#include "scene/Scene.h"

class StartupLayer : public eng::LayerColor {
public:
    static StartupLayer* startupLayer();
    ~StartupLayer() override;
    bool init() override;
    void onEnter() override;

    /// Removes the splash.
    void gotoGame(float);
    /// The app came back: the splash goes 0.2 seconds later.
    void enterForeground(eng::Ref* object);
};
