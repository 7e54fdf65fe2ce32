#pragma once
// A run waits while a modal layer (a popup, the busy indicator, the interstitial) is up over it, as it does
// in the background: the mode's callbacks, actions and touch listeners stop, the clock of a timed mode with
// them, and the sound pauses. It goes on when the last such layer goes.
class ModeHold {
public:
    /// Holds the mode on stage or lets it go, as the stage now asks. Modal layers and mode layers call it
    /// when they enter or leave the stage.
    static void update();
    /// Whether a mode is held now.
    static bool isHolding();
};
