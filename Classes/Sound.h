#pragma once
// Sound effects and the piano songs of correct taps.

class Sound {
public:
    /// A correct tap: the next piano note when `piano`, else the click of the chosen sound type.
    static void playTouchEffect(bool piano);
    /// A wrong tap or a crash.
    static void playErrorEffect();
    /// Any other effect, by file name.
    static void playEffect(const char* file);
    /// Starts the song sequence afresh (launch).
    static void resetPiano();
};
