/*
 * Turns a bot's taps and holds into touch events on one TouchInput, each stamped with the
 * monotonic clock. Taps share one finger id, which beginFrame lifts a frame later; held fingers
 * have ids of their own and stay down until released. beginFrame also advances the 60 Hz count
 * that tapDue reads, so it has to run each frame before the bot acts.
 */
#include "game/AutoplayInput.h"

#include "base/Clock.h"
#include "base/Director.h"

using namespace eng;

namespace {
bool validFinger(int finger) { return finger >= 0 && finger < 10; }
} // namespace

void AutoplayInput::tap(Vec2 point) {
    if (tapDown_) return; // one tap a frame: the finger is still on the glass
    input_.down(kTapFinger, point, Clock::monotonic());
    tapped_ = point;
    tapDown_ = true;
    // A tap on the beat keeps what the frame ran past the beat; one long overdue or off the beat starts it.
    const double period = tapInterval + 1;
    // With tapInterval 6 the period is 7: a count of 7.5 leaves 0.5, so the next tap is due 6.5
    // frames later, while 5 or 14 restarts at 0.
    sinceTap_ = sinceTap_ >= period && sinceTap_ < 2 * period ? sinceTap_ - period : 0;
}

void AutoplayInput::press(int finger, Vec2 point) {
    if (!validFinger(finger)) return;
    input_.down(kHeldFinger + finger, point, Clock::monotonic());
    held_[finger] = point;
}

void AutoplayInput::move(int finger, Vec2 point) {
    if (!validFinger(finger) || !isDown(finger)) return;
    input_.move(kHeldFinger + finger, point, Clock::monotonic());
    held_[finger] = point;
}

void AutoplayInput::release(int finger, Vec2 point) {
    if (!validFinger(finger) || !isDown(finger)) return;
    input_.up(kHeldFinger + finger, point, Clock::monotonic());
}

bool AutoplayInput::isDown(int finger) const { return validFinger(finger) && input_.isDown(kHeldFinger + finger); }

void AutoplayInput::releaseAll() {
    for (int finger = 0; finger < 10; ++finger)
        if (isDown(finger)) release(finger, held_[finger]);
}

bool AutoplayInput::onScreen(Vec2 point) {
    const Size screen = Director::instance().getWinSize();
    return point.x >= 0 && point.x <= screen.width && point.y >= 0 && point.y <= screen.height;
}

bool AutoplayInput::beginFrame(float dt) {
    frameStep_ = dt;
    sinceTap_ += static_cast<double>(dt) * 60;
    if (tapDown_) {
        input_.up(kTapFinger, tapped_, Clock::monotonic());
        tapDown_ = false;
        return true;
    }
    return false;
}
