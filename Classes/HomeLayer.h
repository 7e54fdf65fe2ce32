#pragma once
// The home screen: logo over a checkerboard and the start, settings and colour theme buttons.
#include "scene/Scene.h"

class HomeLayer : public eng::Layer {
public:
    /// The home scene: a new home layer, plus the splash the first time in a process.
    static eng::Scene* scene();
    static HomeLayer* create();
    bool init() override;

    void onStartClicked(eng::Ref* sender);
    void onSettingClicked(eng::Ref* sender);
    void onThemeClicked(eng::Ref* sender);

    static constexpr int kMenuTag = 1;

private:
    void buildCheckerboard();
    void buildMenu();
    /// Slides `incoming` from `from` to the origin while this layer slides to -from and is removed.
    void slideTo(eng::Node* incoming, eng::Vec2 from);
};
