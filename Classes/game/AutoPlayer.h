#pragma once
// The perfect player for unattended runs: once a frame it finds the mode layer on screen and lets the mode's
// own bot act (BaseGameLayer::autoplayStep) through the same touch path as a finger. The launch option
// autoplayMissAfter makes it stop acting once the mode's score reaches that value, so the next target passes.
#include "game/AutoplayInput.h"

class BaseGameLayer;

class AutoPlayer {
public:
    /// Runs once per frame: lifts last frame's tap, or gives the mode its turn.
    void step();
    /// The mode layer the player acts on: the first one below the running scene, or null.
    static BaseGameLayer* findModeLayer();

private:
    AutoplayInput input_;
};
