#pragma once
// The perfect player for unattended runs: once a frame it finds the mode layer on screen and lets the mode's
// own bot act (BaseGameLayer::autoplayStep) through the same touch path as a finger. A miss count (the
// runner's "autoplay miss N") makes it stop acting once the mode's score reaches it, so the next target passes.
#include "game/AutoplayInput.h"

class BaseGameLayer;

class AutoPlayer {
public:
    /// Runs once per frame: lifts last frame's tap, or gives the mode its turn.
    void step();
    /// The mode layer the player acts on: the first one below the running scene, or null.
    static BaseGameLayer* findModeLayer();
    /// The score (VS: player one's dark tiles) after which the bots let a target pass; -1 = never (the start).
    static int missAfter() { return missAfter_; }
    static void setMissAfter(int hits) { missAfter_ = hits; }

private:
    static inline int missAfter_ = -1;
    AutoplayInput input_;
};
