/*
 * Runs a board that scrolls by itself: start schedules scroll, which moves the rows through
 * ScrollStep each frame and raises the speed up to maxSpeed. push and done are empty, so a tap
 * scores without stepping the board. missedTiles is filled during the scroll and read by the bot,
 * which passes over the tiles in it.
 */
#include "game/GameArcade.h"

#include <algorithm>
#include <cstdlib>

#include "game/AutoplayInput.h"
#include "game/ScrollStep.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
// Speeds were tuned for a tile 1136 / rows units high; shorter tiles get proportionally slower speeds.
constexpr float kTallTile = 284;
constexpr int kTunedHeight = 1136;
} // namespace

GameArcade::GameArcade(int level) : GameLayer(level) {}

bool GameArcade::init() {
    if (!GameLayer::init()) return false;
    missedTiles.reserve(8);
    setSpeed(subMode);
    return true;
}

void GameArcade::setSpeed(int level) {
    if (level == 1) {
        startSpeed = 20;
        maxSpeed = 30;
        acceleration *= 2;
    } else if (level == 2) {
        startSpeed = 10;
        maxSpeed = 20;
        acceleration = 0.0025f;
    } else {
        // startSpeed and acceleration keep their present values here, including any scaling from
        // an earlier call.
        maxSpeed = 25;
    }
    if (tileSize.height < kTallTile) {
        // The inner division is between integers: 4 rows give 284 and 6 give 189. A tile 142 high
        // on 4 rows therefore halves all three speeds.
        const float factor = tileSize.height / static_cast<float>(kTunedHeight / rows);
        startSpeed *= factor;
        maxSpeed *= factor;
        acceleration *= factor;
    }
}

void GameArcade::reload() {
    GameLayer::reload();
    // Tiles are reused by the next run, and a pointer left here would make the bot skip a fresh
    // tile.
    missedTiles.clear();
}

void GameArcade::start() {
    GameLayer::start();
    schedule([this](float dt) { scroll(dt); }, 0, kScrollKey);
    currentSpeed = startSpeed;
}

Color3B GameArcade::getEndColor(Node*) {
    if (mode == kModeArcade) return {153, 51, 250};
    if (mode == kModeReverse) return {193, 40, 112};
    return TILE_COLORS[3];
}

void GameArcade::newRow() {
    // The same row as the stepping board's, but an endless board does not count the rows it makes.
    GameLayer::newRow();
    --rowsGenerated;
}

void GameArcade::touch(Sprite* tile) {
    GameLayer::touch(tile);
    ScrollStep::showTwoDigitScore(*this);
}

void GameArcade::push() {}

void GameArcade::done() {}

bool GameArcade::onTouchBegan(Touch* touchInfo, Event*) { return judgeTouch(touchInfo, true, false); }

// Scrolling ---------------------------------------------------------------------------------------------------

void GameArcade::scroll(float dt) {
    if (!started) return;
    // Exactly 1 for the headless 1/60 s step; a 120 Hz display moves half as far per frame.
    const float frames = dt * 60;
    // Uses the speed from before this frame's gain. At speed 15 and 120 Hz, frames is 0.5, so the
    // rows move 7.5 and an acceleration of 0.005 adds 0.0025.
    const float distance = currentSpeed * frames;
    currentSpeed = std::min(currentSpeed + acceleration * frames, maxSpeed);
    ScrollStep::advance(*this, travelAxis(), distance, &missedTiles);
}

bool GameArcade::judgeEveryTile(Vec2 point) {
    // All touchable tiles are tried before any white one, so a touch that a touchable tile accepts
    // can't end the run through a white neighbour.
    for (Sprite* tile : activeTiles)
        if (isTouchable(tile) && tryTouchableTile(tile, point)) return true;
    for (Sprite* tile : activeTiles) {
        if (tile->getTag() == kTileWhite && tile->getBoundingBox().containsPoint(point)) {
            flashWrongTile(tile);
            end(static_cast<Node*>(tile));
            return true;
        }
    }
    return false;
}

// The bot ------------------------------------------------------------------------------------------------------

Sprite* GameArcade::autoplayTarget() {
    for (Sprite* tile : activeTiles)
        if (isTouchable(tile) && std::find(missedTiles.begin(), missedTiles.end(), tile) == missedTiles.end())
            return tile;
    return nullptr;
}

void GameArcade::autoplayEveryDueTile(AutoplayInput& input) {
    // Comes before the gameOver check so no finger stays down after the run, and frees the finger
    // numbers to start from 0 again.
    input.releaseAll();
    if (gameOver) return;
    if (!started) {
        GameLayer::autoplayStep(input); // the first tap, at the bot's rhythm
        return;
    }
    constexpr int kFingers = 10;
    int finger = 0;
    for (Sprite* tile : activeTiles) {
        // AutoplayInput ignores finger numbers above 9, so further due tiles wait for a later
        // frame.
        if (finger == kFingers) return;
        if (!isTouchable(tile) || !tile->isVisible()) continue;
        if (std::find(missedTiles.begin(), missedTiles.end(), tile) != missedTiles.end()) continue;
        // A tile without a point yet uses up no finger.
        if (std::optional<Vec2> point = autoplayPoint(*tile, input)) input.press(finger++, *point);
    }
}

std::optional<Vec2> GameArcade::autoplayPoint(Sprite& tile, const AutoplayInput& input) {
    return ScrollStep::autoplayPoint(*this, tile, input);
}
