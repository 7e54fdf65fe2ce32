/*
 * Lets the endless board accelerate with no practical limit and shows its scrolling speed as the
 * score, refreshed by a scheduled step and passed on in thousandths at the end.
 */
#include "game/GameRush.h"

#include <cstdio>
#include <limits>

#include "base/Director.h"

using namespace eng;

namespace {
constexpr float kTallTile = 284;
}

GameRush::GameRush() : GameArcade(-1) {}

bool GameRush::init() {
    if (!GameArcade::init()) return false;
    maxSpeed = std::numeric_limits<float>::max();
    startSpeed = 15;
    acceleration = 0.005f;
    // Scaling both values keeps the pace in tiles: a tile height of 142 halves the start speed to
    // 7.5, still about 9.507 tiles per second.
    if (tileSize.height < kTallTile) {
        startSpeed *= tileSize.height / kTallTile;
        acceleration *= tileSize.height / kTallTile;
    }
    return true;
}

void GameRush::reload() {
    GameArcade::reload();
    setScore("0.000/s");
}

void GameRush::start() {
    GameArcade::start();
    // Small screens redraw the label less often.
    const float interval = 1 / Director::instance().getScaleX() > 1 ? 0.05f : 1.0f / 60;
    schedule([this](float dt) { speed(dt); }, interval, kSpeedKey);
}

float GameRush::tilesPerSecond() const { return currentSpeed * 3 * 60 / tileSize.height; }

void GameRush::speed(float) {
    if (!started || currentSpeed < startSpeed) return;
    char text[32];
    snprintf(text, sizeof text, "%.3f/s", tilesPerSecond());
    setScore(text);
}

// The fraction is cut off, so 9.507 tiles per second ends as 9507.
void GameRush::end(const Color3B& colour) {
    if (!started) currentSpeed = 0;
    endWithColor(colour, static_cast<int>(tilesPerSecond() * 1000));
}

Color3B GameRush::getEndColor(Node*) { return {253, 150, 10}; }
