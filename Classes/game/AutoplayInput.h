#pragma once
// The hands of the perfect player: what a mode's bot (BaseGameLayer::autoplayStep) acts through. Every
// press goes through a TouchInput, so the mode's real touch listeners see it as they see a finger.
#include "math/Geometry.h"
#include "platform/TouchInput.h"

class AutoplayInput {
public:
    /// Presses `point` (world design units) now; the finger lifts at the start of the next frame, which is
    /// then the bot's whole turn. Starts the rhythm's count again.
    void tap(eng::Vec2 point);
    /// A finger the bot holds across frames (hold-and-release games): `finger` 0 to 9, apart from tap()'s.
    void press(int finger, eng::Vec2 point);
    void move(int finger, eng::Vec2 point);
    void release(int finger, eng::Vec2 point);
    bool isDown(int finger) const;
    /// Lifts every finger still held (the bot stops acting).
    void releaseAll();

    /// Whether a bot that keeps a rhythm may tap now: `tapInterval` 60 Hz frames have passed since the frame
    /// after its last tap. Counted in time, from when the last tap was due, so the rhythm is the same on
    /// any display (the frame a tap lands in is at most one frame late, and that never adds up).
    bool tapDue() const { return sinceTap_ >= tapInterval + 1; }
    /// Frames at 60 Hz between two taps of a bot that keeps a rhythm, not counting the frame the finger
    /// lifts in (quick, but a pace a person could keep).
    int tapInterval = 6;

    /// True for a point inside the window (design units).
    static bool onScreen(eng::Vec2 point);

    /// Start of a frame of `dt` seconds, called by the autoplayer: lifts last frame's tap and answers true
    /// when it did (that frame is spent); otherwise answers false. Both count towards the rhythm.
    bool beginFrame(float dt);
    /// The step of the frame the bot acts in, in seconds: for a bot that keeps its own time.
    float frameStep() const { return frameStep_; }

private:
    static constexpr int kTapFinger = 100;  // apart from real fingers
    static constexpr int kHeldFinger = 101; // + finger
    eng::TouchInput input_;
    eng::Vec2 tapped_;
    bool tapDown_ = false;
    eng::Vec2 held_[10];
    double sinceTap_ = 1 << 20; // 60 Hz frames since the last tap was due (large before the first)
    float frameStep_ = 1.0f / 60;
};
