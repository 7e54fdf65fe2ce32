#include "game/GameUpDown.h"

#include "game/ScrollStep.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr const char* kResultPicture = "feicheBg.png";
constexpr int kDisco = 1;
} // namespace

GameUpDown::GameUpDown(int subMode_) : GameLayer(subMode_) {}

void GameUpDown::reload() {
    GameLayer::reload();
    discoTimer = 0;
}

void GameUpDown::start() {
    GameLayer::start();
    schedule([this](float dt) { scroll(dt); }, 0, kScrollKey);
    currentSpeed = lowestSpeed;
    speedingUp = true;
}

void GameUpDown::end(const Color3B&) { endWithFileName(kResultPicture, score); }

void GameUpDown::touch(Sprite* tile) {
    GameLayer::touch(tile);
    ScrollStep::showTwoDigitScore(*this);
}

void GameUpDown::push() {}

void GameUpDown::done() {}

// Scrolling ---------------------------------------------------------------------------------------------------

void GameUpDown::scroll(float dt) {
    if (!started) return;
    // Exactly 1 for the headless 1/60 s step.
    const float frames = dt * 60;
    const float distance = currentSpeed * frames;
    swingSpeed(frames);
    ScrollStep::advance(*this, BoardAxis::Vertical, distance, nullptr); // a miss pauses the layer: no more steps
    if (subMode != kDisco) return;
    // The remainder is carried, as the interval timers do, so the blinks keep to ten a second whatever the
    // frame step; a frame longer than a whole period blinks once and starts the count afresh.
    discoTimer += dt;
    if (discoTimer < kBlinkPeriod) return;
    tileBlink();
    discoTimer -= kBlinkPeriod;
    if (discoTimer >= kBlinkPeriod) discoTimer = 0;
}

// Clamping at a limit also turns the swing round, so the speed stays within both limits. With the
// default fields, 10 to 25 at 0.08 a frame takes about 188 frames, some three seconds at 60 Hz.
void GameUpDown::swingSpeed(float frames) {
    if (speedingUp) {
        currentSpeed += speedStep * frames;
        if (currentSpeed > highestSpeed) {
            currentSpeed = highestSpeed;
            speedingUp = false;
        }
        return;
    }
    currentSpeed -= speedStep * frames;
    if (currentSpeed < lowestSpeed) {
        currentSpeed = lowestSpeed;
        speedingUp = true;
    }
}

std::optional<Vec2> GameUpDown::autoplayPoint(Sprite& tile, const AutoplayInput& input) {
    return ScrollStep::autoplayPoint(*this, tile, input);
}
