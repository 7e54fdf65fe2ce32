/*
 * Runs a one-button jumping game in which the cube keeps its x and the course moves left past it.
 * Nodes are built once, and a reload puts them back to the starting state and empties the two
 * pools. Each playing frame scrolls the course first, then either checks whether the ledge has run
 * out under the cube or moves it through the air, then scores. A tap only sets the velocity and
 * clears the ledge pointer, and the next update does the moving. A column hit freezes the course
 * while the cube drops out, and the result follows.
 */
#include "game/GameMagicCube.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Helper/Share/LocalizedString.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "game/AutoplayInput.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/CustomActions.h"

using namespace eng;

namespace {
constexpr float kScrollSpeed = 7;    // units per frame
constexpr float kJumpVelocity = 15;  // units per frame
constexpr float kStepOffVelocity = -7.5f;
constexpr float kHitVelocity = -15;
// A jump starts at 15 units per frame and loses 50 per second, so it peaks after 15 / 50 = 0.3 s.
// That is 18 frames at 60 Hz with a mean speed of 7.5, a rise of about 135 units.
constexpr float kGravity = 50;       // velocity lost per second
constexpr float kSpinPerFrame = 2;   // degrees while airborne
constexpr float kLedgeHeight = 20;
constexpr Color3B kLedgeColour{166, 166, 166};
constexpr Color3B kScoreColour{252, 62, 57};
constexpr Color3B kResultColour{0, 198, 234};
constexpr Color3B kGameColours[] = {{81, 102, 86}, {140, 255, 12}, {76, 51, 255}, {229, 0, 102}, {255, 216, 0}, {12, 255, 140}};

// Sizes the block by its texture rect, not by scale, so the content size that the landing and edge
// sums read is its real size.
Sprite* whiteBlock(Size size) {
    Sprite* block = Sprite::create("whiteBlock.png");
    block->setTextureRect({0, 0, size.width, size.height});
    return block;
}

/// Cuts `sprite` to `size` from the top-left of its picture.
void cut(Sprite* sprite, float width, float height) { sprite->setTextureRect({0, 0, width, height}); }
} // namespace

GameMagicCube* GameMagicCube::create() { return createAutoreleased<GameMagicCube>(); }

GameMagicCube::GameMagicCube() : MiniGameLayer(0) {}

// Read from the content size, which stays the same while the cube spins.
float GameMagicCube::cubeSide() const { return cube->getContentSize().height; }

bool GameMagicCube::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    const double W = size.width, H = size.height;
    pairSpacing = static_cast<float>(W * 0.5);
    gap = static_cast<float>(H * 0.25);
    lowestColumn = static_cast<float>(H * 0.2);
    highestColumn = static_cast<float>(H * 0.6);
    narrowestColumn = static_cast<float>(W * 0.3);
    widestColumn = static_cast<float>(W * 0.4);

    const float side = static_cast<float>(W * 0.08);
    cube = whiteBlock({side, side});
    cube->setColor({255, 0, 0});
    addChild(cube, 2);

    platform = Node::create();
    const float platformWidth = static_cast<float>(W * 1.5);
    const float columnHeight = static_cast<float>(H * 0.35);
    platformColumn = whiteBlock({platformWidth, columnHeight});
    platformColumn->setAnchorPoint({0, 0});
    platformColumn->setTag(kUpperColumn);
    platform->addChild(platformColumn, 1);
    platformLedge = whiteBlock({platformWidth, kLedgeHeight});
    platformLedge->setAnchorPoint({0, 0});
    platformLedge->setPosition(0, columnHeight);
    platformLedge->setColor(kLedgeColour);
    // updateAirborne tells a landing from a crash by this tag alone.
    platformLedge->setTag(kLedge);
    platform->addChild(platformLedge, 1);
    platform->setContentSize({platformWidth, columnHeight + kLedgeHeight});
    addChild(platform);
    if (!(cube->getContentSize().width > 0)) return false; // "whiteBlock.png" is missing: nothing to play

    // The score on its plate: eight digits' room at the top.
    scoreLabel->setString("00000000");
    scoreLabel->setScale(0.8f);
    scoreLabel->setColor(kScoreColour);
    scoreLabel->setAnchorPoint({0.5f, 0.5f});
    Sprite* plate = Sprite::create("numBg.png");
    const float labelHeight = scoreLabel->getContentSize().height;
    // A label 100 high gives (80 + 10) / 100 = 0.9. A label without height leaves the plate
    // unscaled and avoids dividing by zero.
    if (labelHeight > 0) plate->setScaleY((labelHeight * 0.8f + 10) / labelHeight);
    plate->setOpacity(150);
    const Vec2 at{size.width * 0.5f, size.height - plate->getContentSize().height * 0.5f * plate->getScaleY() - 10};
    plate->setPosition(at);
    scoreLabel->setPosition(at);
    addChild(plate, 2);
    reorderChild(scoreLabel, 2); // over the plate

    helpFinger = Sprite::create(LocalizedString::picture("helpFinger_ground.png", "helpFinger_groundCN.png"));
    helpFinger->setAnchorPoint({0, 0});
    addChild(helpFinger, 2);
    setReadyHint(helpFinger);

    columns.reserve(8);
    ledges.reserve(4);
    // Comes after all nodes exist, because it places the cube, the platform and the finger. The
    // first run so starts from the same state as every later one.
    reload();
    addTouchListener()->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    scheduleUpdate();
    return true;
}

void GameMagicCube::reload() {
    MiniGameLayer::reload();
    // Drawn before the platform column is coloured below; dequeueBlock passes the same colour for
    // each pair of this run.
    gameColour = kGameColours[Random::shared().below(std::size(kGameColours))];
    recycleAll(columns);
    recycleAll(ledges);
    platform->setPosition(0, 0);
    platform->setVisible(true);
    platformColumn->setColor(gameColour);
    // The platform's content height includes its ledge, so the cube's bottom rests exactly on the
    // ledge's top.
    cube->setPosition(getContentSize().width * 0.3f, platform->getContentSize().height + cubeSide() * 0.5f);
    cube->setRotation(0);
    helpFinger->setPosition(cube->getPositionX() - 8, cube->getPositionY() + cubeSide() * 0.5f);
    standingOn = platformLedge;
    velocity = 0;
    showScore(0);
}

Sprite* GameMagicCube::dequeueBlock() {
    return takeSprite(columns, this, [] { return Sprite::create("whiteBlock.png"); }, gameColour);
}

Sprite* GameMagicCube::dequeueSoil() {
    return takeSprite(ledges, this, [] { return Sprite::create("whiteBlock.png"); }, kLedgeColour);
}

void GameMagicCube::recycleBlock() { recycleOldest(columns); }

void GameMagicCube::recycleSoil() { recycleOldest(ledges); }

// The upper column must be taken before the lower: scoring steps through the active columns two at
// a time and reads the first of each two as the upper one. The tags are set on each take because
// collision and landing depend on them.
void GameMagicCube::genTwoBlocks(float x) {
    Sprite* upper = dequeueBlock();
    Sprite* lower = dequeueBlock();
    Sprite* ledge = dequeueSoil();
    upper->setTag(kUpperColumn);
    lower->setTag(kLowerColumn);
    ledge->setTag(kLedge);
    // The draw is in whole units and leaves out the top value: on a layer 640 wide the range is
    // 256 - 192 = 64, so widths run from 192 to 255. A range under one unit skips the draw and
    // uses the minimum.
    const long widths = static_cast<long>(std::trunc(widestColumn - narrowestColumn));
    const long heights = static_cast<long>(std::trunc(highestColumn - lowestColumn));
    const float width = (widths > 0 ? static_cast<float>(Random::shared().below(widths)) : 0) + narrowestColumn;
    const float lowerHeight = (heights > 0 ? static_cast<float>(Random::shared().below(heights)) : 0) + lowestColumn;
    const Size size = getContentSize();
    cut(lower, width, lowerHeight);
    // Lower column, gap and upper column add up to the layer's height: at 1000 high, a lower
    // column of 300 leaves 1000 - 300 - 250 = 450. The ledge stands inside the gap and takes 20 of
    // its 250 units.
    cut(upper, width, size.height - lowerHeight - gap);
    cut(ledge, width, kLedgeHeight);
    lower->setAnchorPoint({0, 0});
    lower->setPosition(x, 0);
    upper->setAnchorPoint({0, 1});
    upper->setPosition(x, size.height);
    ledge->setAnchorPoint({0, 0});
    ledge->setPosition(x, lowerHeight);
}

void GameMagicCube::scrollBlocks(float distance) {
    const float width = getContentSize().width;
    // Everything moves before a pair is made: a new pair goes exactly a spacing after the right edge before
    // it (the platform's or the last pair's), not at the screen edge, where each gap would grow by part of
    // a frame's motion and the course would change with the display's refresh rate.
    const bool platformShown = platform->isVisible();
    if (platformShown) platform->setPositionX(platform->getPositionX() - distance);
    const float platformRight = platform->getPositionX() + platform->getContentSize().width;
    for (Sprite* column : columns.active) column->setPositionX(column->getPositionX() - distance);
    for (Sprite* ledge : ledges.active) ledge->setPositionX(ledge->getPositionX() - distance);
    // A pair's three sprites share their left edge and width, so the oldest column's right edge
    // speaks for all of them. Two columns and one ledge must go together, or the two pools would
    // no longer match pair for pair.
    if (!columns.active.empty() && columns.active.front()->getBoundingBox().getMaxX() <= 0) {
        recycleBlock();
        recycleBlock();
        recycleSoil();
    }
    // The first pair waits for the platform's end: on a layer 640 wide, the platform's right edge
    // must come below 320, and one at 315 puts the pair at 315 + 320 = 635.
    if (columns.active.empty()) {
        if (!platformShown) {
            genTwoBlocks(width);
        } else if (platformRight + pairSpacing < width) {
            genTwoBlocks(platformRight + pairSpacing);
        }
    } else if (const float due = columns.active.back()->getBoundingBox().getMaxX() + pairSpacing; due <= width) {
        genTwoBlocks(due);
    }
    if (platformShown && platformRight <= 0) platform->setVisible(false);
}

// Adding the platform's position is enough because the platform is neither scaled nor rotated.
Rect GameMagicCube::platformLedgeBox() const {
    Rect box = platformLedge->getBoundingBox();
    box.origin = box.origin + platform->getPosition();
    return box;
}

// Columns are tested before ledges, so a cube touching both has crashed. To land, it must reach
// the ledge while still clear of the column beneath.
Sprite* GameMagicCube::checkCollision() const {
    const Rect box = cube->getBoundingBox();
    for (Sprite* column : columns.active)
        if (column->getTag() != kPassedTag && box.intersectsRect(column->getBoundingBox())) return column;
    for (Sprite* ledge : ledges.active)
        if (box.intersectsRect(ledge->getBoundingBox())) return ledge;
    if (platform->isVisible() && box.intersectsRect(platformLedgeBox())) return platformLedge;
    return nullptr;
}

void GameMagicCube::update(float dt) {
    const float frames = framesIn(dt);
    if (gameState == kPlaying) {
        scrollBlocks(kScrollSpeed * frames);
        if (standingOn) {
            updateStanding();
        } else {
            updateAirborne(dt, frames);
        }
        // The state is read again because updateAirborne may just have ended the run, and a pair
        // must not score after that.
        if (gameState == kPlaying) scorePassedPair();
    } else if (gameState == kFalling) {
        fall(dt, frames);
    }
}

void GameMagicCube::updateStanding() {
    // The platform's ledge stays at x 0 inside its node, so the node's own position tells where it
    // is.
    const float ledgeX = standingOn == platformLedge ? platform->getPositionX() : standingOn->getPositionX();
    const float cubeLeft = cube->getPositionX() - cube->getContentSize().width * 0.5f;
    // The cube stays up until its whole width is past the ledge. Its left side stands at 0.26 of
    // the layer's width, so a ledge is let go well before it reaches the left edge, where its pair
    // is recycled.
    if (cubeLeft >= ledgeX + standingOn->getContentSize().width) {
        standingOn = nullptr;
        velocity = kStepOffVelocity;
    }
}

void GameMagicCube::updateAirborne(float dt, float frames) {
    const float half = cubeSide() * 0.5f;
    // The helper returns the distance to move and also updates velocity, which nothing else here
    // does between taps and state changes.
    cube->setPositionY(cube->getPositionY() + moveThenAccelerate(velocity, -kGravity, dt));
    cube->setRotation(cube->getRotation() + kSpinPerFrame * frames);
    if (cube->getPositionY() + half <= 0) { // off the bottom: the result at once, silently
        gameState = kFalling;
        gotoGameOver();
        return;
    }
    const float height = getContentSize().height;
    // Stops the cube just above the screen, so repeated taps can't carry it ever higher. The
    // velocity is kept, and gravity brings it back.
    if (cube->getPositionY() - half >= height) cube->setPositionY(height + half);
    Sprite* hit = checkCollision();
    if (!hit) return;
    if (hit->getTag() == kLedge) {
        // The velocity is left as it was at landing; a jump or the step off the ledge overwrites
        // it before the cube moves again.
        standingOn = hit;
        cube->setRotation(0);
        const float ledgeY = hit == platformLedge ? platformLedgeBox().getMinY() : hit->getPositionY();
        cube->setPositionY(ledgeY + hit->getContentSize().height + half);
        return;
    }
    // Leaving the playing state stops the scrolling, and taps are refused from here on.
    gameState = kFalling;
    standingOn = nullptr;
    velocity = kHitVelocity;
    runAction(Shake::create(0.2f, {4, 4}));
    Sound::playErrorEffect();
}

// No collision is tested here, so the cube drops through columns and ledges in its way.
void GameMagicCube::fall(float dt, float frames) {
    cube->setPositionY(cube->getPositionY() + moveThenAccelerate(velocity, -kGravity, dt));
    cube->setRotation(cube->getRotation() + kSpinPerFrame * frames);
    if (cube->getPositionY() + cubeSide() * 0.5f <= 0) gotoGameOver();
}

void GameMagicCube::scorePassedPair() {
    const size_t upper = oldestUnpassed(columns, 2);
    if (upper >= columns.active.size()) return;
    const float cubeLeft = cube->getPositionX() - cube->getContentSize().width * 0.5f;
    // The pair counts once its right edge is strictly behind the cube's left side. An index past
    // the end, caught above, means no pair is waiting.
    if (columns.active[upper]->getBoundingBox().getMaxX() >= cubeLeft) return;
    scorePassed(columns.active[upper]);
    playPointSound();
}

bool GameMagicCube::onTouchBegan(Touch*, Event*) {
    if (gameState == kFalling) return false;
    startIfReady();
    // Set, not added: a tap gives the same full jump whether the cube was rising, sinking or
    // standing.
    velocity = kJumpVelocity; // a jump, in mid-air as well
    standingOn = nullptr;
    return true;
}

void GameMagicCube::gotoGameOver() { showResult(kResultColour, score); }

float GameMagicCube::ledgeTopAhead() const {
    // Once the cube's front is past the end of the pair it is over, a lower next opening is the aim at
    // once: only that ledge lies below (a drop lands on it at worst), and a hop taken to hover over it
    // could leave too little time to drop ~650 units. A higher one waits until the cube is clear of the
    // column above, which a climb would hit.
    const float half = cube->getContentSize().width * 0.5f;
    const float cubeLeft = cube->getPositionX() - half, cubeFront = cube->getPositionX() + half;
    const auto& active = ledges.active;
    for (size_t i = 0; i < active.size(); ++i) {
        const Rect over = active[i]->getBoundingBox();
        if (over.getMaxX() <= cubeLeft) continue;
        // With this ledge's top at 500, a next top at 300 makes the aim 300 at once, while one at
        // 700 keeps it at 500 until the cube's left side has cleared this pair.
        if (over.getMaxX() < cubeFront && i + 1 < active.size())
            return std::min(over.getMaxY(), active[i + 1]->getBoundingBox().getMaxY());
        return over.getMaxY();
    }
    return platformLedgeBox().getMaxY();
}

void GameMagicCube::autoplayStep(AutoplayInput& input) {
    if (!botMayAct()) return;
    const Vec2 at = cube->getPosition();
    if (gameState == kReady) {
        input.tap(at);
        return;
    }
    if (platform->isVisible() && standingOn == platformLedge) return; // nothing to pass yet
    // Hover about one and a half cubes over the ledge: clear of it and of the column hanging above. Far
    // below it (the next pair is higher), jump on every turn to climb in time.
    const float bottom = at.y - cubeSide() * 0.5f;
    const float wanted = ledgeTopAhead() + cubeSide() * 1.5f;
    // With a cube of 50 and a ledge top at 400, wanted is 475. A bottom at 470 taps only when the
    // cube is no longer rising, so a jump isn't restarted halfway; a bottom at 300 is 175 short
    // and taps even while rising.
    if (bottom < wanted && (velocity <= 0 || wanted - bottom > 150)) input.tap(at);
}

std::optional<Vec2> GameMagicCube::oneTouchPoint() { return anywhere(); }
