#pragma once
// The base of every mode layer: its mode, sub-mode and the play state of the action mini-games.
#include "game/GameMode.h"
#include "scene/Scene.h"

class BaseGameLayer : public eng::Layer {
public:
    /// Builds the layer of `mode` (initialised, reloaded, auto-released) and stores `mode` into it.
    static BaseGameLayer* create(GameMode mode, int subMode);

    explicit BaseGameLayer(int subMode);

    /// Restarts the layer for a new game; subclasses call this first.
    virtual void reload();
    /// Scheduled once after a reload: shows the banner.
    virtual void loadAd(float);

    int gameState = 1; // 1 ready, 2 running, 3 over (mini-games)
    GameMode mode = kModeClassic;
    int subMode = 0;
};
