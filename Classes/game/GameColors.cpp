#include "game/GameColors.h"

#include <algorithm>
#include <cstdlib>

#include "Helper/Share/CodeConvert.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "game/Shuffle.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/CustomActions.h"
#include "ui/Scale9Sprite.h"

using namespace eng;

namespace {
constexpr int kPaletteSize = 6;
constexpr Color3B kWhite{245, 245, 245};
// The values combine two choices: 0 and 1 keep their targets for the whole run, 2 and 3 switch
// them; 0 and 2 have one target, 1 and 3 have two.
constexpr int kCertain = 0, kTwoColors = 1, kSwitch = 2, kTwoSwitch = 3;
constexpr float kQuietSeconds = 3;
constexpr int kCountdownFrom = 3;
constexpr Color3B kEndColours[4] = {{26, 159, 232}, {240, 142, 40}, {252, 46, 104}, {210, 39, 233}};
} // namespace

GameColors::GameColors(int subMode_) : GameArcade(subMode_) {}

bool GameColors::isSwitching() const { return subMode == kSwitch || subMode == kTwoSwitch; }

bool GameColors::hasTwoTargets() const { return subMode == kTwoColors || subMode == kTwoSwitch; }

bool GameColors::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    targetColors.reserve(kPaletteSize);
    buildDecorations();
    return true;
}

void GameColors::buildDecorations() {
    const Size size = getContentSize();
    leftCorner = Sprite::create("colorBg.png");
    leftCorner->setAnchorPoint({0, 1});
    leftCorner->setFlippedX(true);
    leftCorner->setPosition(0, size.height);
    addChild(leftCorner, 2);
    rightCorner = Sprite::create("colorBg.png");
    rightCorner->setAnchorPoint({1, 1});
    rightCorner->setPosition(size.width, size.height);
    addChild(rightCorner, 2);

    const Size corner = rightCorner->getContentSize();
    const Vec2 left{corner.width * 0.5f, size.height - corner.height * 0.5f};
    const Vec2 right{size.width - corner.width * 0.5f, left.y};
    auto makeIndicator = [this](Vec2 at) {
        Scale9Sprite* circle = Scale9Sprite::create("white_circle.png");
        // The whole picture stretches: a centre-only inset would keep its small corners and make a rounded square.
        const Size picture = circle->getOriginalSize();
        circle->setCapInsets({0, 0, picture.width, picture.height});
        circle->setPreferredSize({80, 80});
        circle->setColor({0, 0, 0});
        circle->setPosition(at);
        addChild(circle, 2);
        return circle;
    };
    leftIndicator = makeIndicator(left);
    rightIndicator = makeIndicator(right);

    const float s = Director::instance().getScaleX();
    auto makeCount = [this, s](Vec2 at) {
        Label* label = Label::createWithSystemFont("0", "Arial", 23 * s);
        label->setScale(1 / s);
        label->setPosition(at);
        label->setVisible(false);
        addChild(label, 2);
        return label;
    };
    leftCountLabel = makeCount(left);
    rightCountLabel = makeCount(right);
    if (!hasTwoTargets()) {
        leftCorner->setVisible(false);
        leftIndicator->setVisible(false);
    }
}

// Targets -----------------------------------------------------------------------------------------------------

void GameColors::genTouchableColor(int n) {
    const std::array<int, kPaletteSize> order = shuffledIndices<kPaletteSize>(targetSource);
    targetColors.assign(order.begin(), order.begin() + std::clamp(n, 0, kPaletteSize));
}

bool GameColors::isTarget(Color3B colour) const {
    return std::any_of(targetColors.begin(), targetColors.end(),
                       [colour](int index) { return BLINK_COLORS[index] == colour; });
}

void GameColors::changeTouchableColor() {
    // Only tiles still on the screen: a row already below it is past the player's reach and its tiles keep
    // the tag they had, so a new target there can never count as missed. A tapped tile stays tapped:
    // retagged, a second tap on it would count as a wrong one.
    for (Sprite* tile : activeTiles) {
        if (tile->getColor() == kWhite || tile->getTag() == kTileTapped) continue;
        if (convert(tile->getPosition()).y + 0.5f * tileSize.height < 0) continue;
        tile->setTag(isTarget(tile->getColor()) ? kTileBlack : kTileWhite);
    }
}

// The caller sets the starting position. The indicator shrinks from five times its size while
// fading in, waits, then flies to its corner, 0.2 seconds each. With two indicators only one is
// told to shake, so the board is not shaken twice.
void GameColors::showAnimation(Scale9Sprite* indicator, Vec2 destination, bool shake) {
    indicator->stopAllActions(); // a retry during the previous entrance must not stack moves
    indicator->setScale(5);
    indicator->setOpacity(0);
    auto shakeBoard = CallFunc::create([this, shake] {
        if (shake) tileNode->runAction(Shake::create(0.2f, {5, 5}));
    });
    indicator->runAction(Sequence::create({Spawn::create({EaseExponentialIn::create(ScaleTo::create(0.2f, 1)),
                                                          FadeIn::create(0.2f)}),
                                           shakeBoard, DelayTime::create(0.2f),
                                           EaseExponentialIn::create(MoveTo::create(0.2f, destination))}));
}

void GameColors::reload() {
    const Size size = getContentSize();
    // Which tiles are targets must not hang on the frame an event falls in: a switch, a tap and a new
    // row a frame apart at one refresh rate share a frame at another, and drawn from one source they
    // would take each other's numbers. So the targets and the tile colours each have a sequence of their own.
    targetSource.reseed(Random::shared().next());
    tileColourSource.reseed(Random::shared().next());
    targetColors.clear();
    if (hasTwoTargets()) {
        genTouchableColor(2);
        leftIndicator->setColor(BLINK_COLORS[targetColors[0]]);
        rightIndicator->setColor(BLINK_COLORS[targetColors[1]]);
        leftIndicator->setPosition(0.35f * size.width, 0.5f * size.height);
        rightIndicator->setPosition(0.65f * size.width, 0.5f * size.height);
        showAnimation(leftIndicator, leftCountLabel->getPosition(), true);
        showAnimation(rightIndicator, rightCountLabel->getPosition(), false);
    } else {
        genTouchableColor(1);
        rightIndicator->setColor(BLINK_COLORS[targetColors[0]]);
        rightIndicator->setPosition(0.5f * size.width, 0.5f * size.height);
        showAnimation(rightIndicator, rightCountLabel->getPosition(), true);
    }
    stopSwitch();
    GameArcade::reload();
}

void GameColors::stopSwitch() {
    // A game over pauses the switch but the retry resumes the layer: left running, the old switch would
    // change the targets (and retag the start row) at the start of the new run.
    switchTimer = 0;
    countdown = 0;
    leftCountLabel->setVisible(false);
    rightCountLabel->setVisible(false);
    switchPending = false;
}

// Switching ---------------------------------------------------------------------------------------------------

void GameColors::scroll(float dt) {
    if (!started) return;
    GameArcade::scroll(dt);
    if (!isSwitching()) return;
    // One clock for the whole cycle, quiet seconds and countdown alike, that keeps what a frame ran past
    // each step: the targets change every 6 s of game time at any frame rate, never a frame later per cycle.
    switchTimer += dt;
    if (!switchPending) {
        if (switchTimer > kQuietSeconds) beginSwitch();
        return;
    }
    while (switchPending && switchTimer > kQuietSeconds + static_cast<float>(kCountdownFrom - countdown + 1)) {
        countDown(1);
        if (countdown <= 0) switchTargets();
    }
}

void GameColors::beginSwitch() {
    switchPending = true;
    countdown = kCountdownFrom;
    char text[CodeConvert::kTextCapacity];
    CodeConvert::intToString(text, countdown);
    rightCountLabel->setString(text);
    rightCountLabel->setVisible(true);
    if (subMode == kTwoSwitch) {
        leftCountLabel->setString(text);
        leftCountLabel->setVisible(true);
    }
}

// The argument is not used. Starting from 3, the first two calls show 2 and 1, and the third
// reaches 0 and hides the labels.
void GameColors::countDown(float) {
    --countdown;
    if (countdown <= 0) {
        leftCountLabel->setVisible(false);
        rightCountLabel->setVisible(false);
        return;
    }
    char text[CodeConvert::kTextCapacity];
    CodeConvert::intToString(text, countdown);
    for (Label* label : {leftCountLabel, rightCountLabel})
        if (label->isVisible()) label->setString(text);
}

void GameColors::switchTargets() {
    if (subMode == kTwoSwitch) {
        genTouchableColor(2);
        leftIndicator->setColor(BLINK_COLORS[targetColors[0]]);
        rightIndicator->setColor(BLINK_COLORS[targetColors[1]]);
    } else {
        genTouchableColor(1);
        rightIndicator->setColor(BLINK_COLORS[targetColors[0]]);
    }
    changeTouchableColor();
    switchTimer -= kQuietSeconds + kCountdownFrom;
    switchPending = false;
}

// Rows --------------------------------------------------------------------------------------------------------

Color3B GameColors::getTileColor(int type) const {
    if (type == kTileBlack) return BLINK_COLORS[tileColourSource.below(kPaletteSize)];
    return GameArcade::getTileColor(type);
}

// Each row has one coloured tile at most a target; the others are plain. Unless firstTarget forces
// a target colour, the coloured tile may be a wrong one, and then the row has nothing to tap.
void GameColors::placeRow(float y, bool firstTarget) {
    const int coloured = getBlackTileIndex();
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = getFreeTile();
        tile->setPosition((i + 0.5f) * tileSize.width, y);
        tile->setTag(kTileWhite);
        if (i != coloured) {
            tile->setColor(getTileColor(kTileWhite));
        } else if (firstTarget) {
            tile->setColor(BLINK_COLORS[targetColors.front()]); // the first row to tap is never empty
            tile->setTag(kTileBlack);
        } else {
            tile->setColor(getTileColor(kTileBlack));
            // The colour is read back from the tile, because another getTileColor call would draw
            // a different one.
            if (isTarget(tile->getColor())) tile->setTag(kTileBlack);
        }
    }
}

void GameColors::reset() {
    clearBoard();
    // Row 0 stays empty: with 4 rows, three are placed, centred at 1.5, 2.5 and 3.5 tile heights.
    for (int r = 1; r < rows; ++r) placeRow((r + 0.5f) * tileSize.height, r == 1 && !targetColors.empty());
}

void GameColors::newRow() {
    ++rowsGenerated;
    // The height is worked out before placeRow takes any tile, so back() is still the last tile of
    // the row below. An empty board starts half a tile up.
    placeRow(activeTiles.empty() ? 0.5f * tileSize.height : activeTiles.back()->getPositionY() + tileSize.height,
             false);
}

Color3B GameColors::getEndColor(Node*) {
    // The range check keeps an unexpected sub-mode from reading outside the table.
    if (subMode >= kCertain && subMode <= kTwoSwitch) return kEndColours[subMode];
    return TILE_COLORS[3];
}

void GameColors::autoplayStep(AutoplayInput& input) { autoplayEveryDueTile(input); }

// Touches -----------------------------------------------------------------------------------------------------

bool GameColors::onTouchBegan(Touch* touchInfo, Event*) {
    if (gameOver) return false;
    // Targets may sit in any row, so the whole board is walked from the bottom; with no target on the board
    // a tap on any other tile is still a wrong tap.
    return judgeEveryTile(tileNode->convertTouchToNodeSpace(touchInfo));
}
