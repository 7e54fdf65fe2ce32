/*
 * Advances the game by one fixed step per frame and derives game time from the frame count, so
 * rounding errors do not add up.
 */
#include "FrameStepper.h"

#include <cmath>

#include "base/Clock.h"
#include "base/Director.h"
#include "platform/PlatformHooks.h"

namespace marovel {

FrameStepper::FrameStepper(double refresh, std::optional<double> epoch)
    : refresh_(refresh), step_(static_cast<float>(1 / refresh)), epoch_(epoch) {
    if (epoch_) eng::Clock::setFixedNow(*epoch_);
}

unsigned long long FrameStepper::framesIn(double seconds) const {
    return seconds > 0 ? static_cast<unsigned long long>(std::llround(seconds * refresh_)) : 0;
}

void FrameStepper::run(bool draw) {
    // Set before the count goes up: the first frame reads the epoch itself, the second epoch + 1 /
    // refresh.
    if (epoch_) eng::Clock::setFixedNow(*epoch_ + gameTime());
    eng::runAutoplayHook();
    eng::Director::instance().mainLoop(step_, draw);
    ++frames_;
}

} // namespace marovel
