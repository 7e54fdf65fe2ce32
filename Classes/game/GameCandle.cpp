/*
 * Turns mistakes into lost light instead of an immediate end. miss and end both go through darken,
 * which adds a step to darkness and lets showDarkness update the overlay and the candle. Only when
 * darkness reaches 1 does finish build the result screen; until then the board keeps running.
 * reload sets the light back to full.
 */
#include "game/GameCandle.h"

#include <algorithm>

#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr Color3B kResultColour{174, 63, 65};
constexpr int kOverlayZ = 4;
} // namespace

GameCandle::GameCandle() : GameArcade(0) {}

bool GameCandle::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    const Size size = getContentSize();
    candleHolder = Sprite::create("numBgCandle.png");
    candleHolder->setPosition(size.width * 0.5f, size.height - candleHolder->getContentSize().height * 0.5f - 20);
    candle = Sprite::create("numBgCandle2.png");
    // Anchored at its left end, where the flame stands, so that setScaleX shortens the candle from
    // the right while the flame stays put.
    candle->setAnchorPoint({0, 0.5f});
    candle->setPositionX(candleHolder->getPositionX() - candle->getContentSize().width * 0.5f);
    flame = Sprite::create("candlefire2.png");
    flame->setPosition(candle->getPositionX(), size.height - flame->getContentSize().height * 0.5f);
    candle->setPositionY(flame->getPositionY());
    candleHolder->setPositionY(flame->getPositionY());
    addChild(candleHolder);
    addChild(candle);
    addChild(flame);
    darknessOverlay = LayerColor::create({0, 0, 0, 0});
    addChild(darknessOverlay, kOverlayZ);
    return true;
}

void GameCandle::reload() {
    GameArcade::reload();
    scoreLabel->setVisible(false); // the tile count is not shown in this mode
    scoreBackground->setVisible(false);
    darkness = 0;
    showDarkness();
}

void GameCandle::showDarkness() {
    // Clamped: the last penalties pass 1, which would wrap the overlay's byte and mirror the candle.
    const float shown = std::clamp(darkness, 0.0f, 1.0f);
    // After five penalties darkness is 0.35, which gives an opacity of 89 and a candle at 65 % of
    // its length.
    darknessOverlay->setOpacity(static_cast<uint8_t>(static_cast<unsigned>(shown * 255)));
    candle->setScaleX(1 - shown);
}

void GameCandle::darken() {
    // Fourteen steps make 0.98 and the fifteenth 1.05, the first value to reach 1.
    darkness += darknessStep;
    showDarkness();
}

void GameCandle::miss(Sprite* tile) {
    errorAnimation(tile);
    darken();
    // end darkens once more before it finishes, so a last miss takes darkness from 1.05 to 1.12.
    if (darkness >= 1) end(static_cast<Node*>(tile));
}

void GameCandle::end(Node*) {
    darken();
    if (darkness >= 1) finish();
}

void GameCandle::finish() {
    darknessOverlay->setOpacity(0); // it lies above the result screen
    const Size size = getContentSize();
    Node* background = Node::create();
    Sprite* plain = Sprite::create("whiteBlock.png", {0, 0, size.width, size.height});
    plain->setAnchorPoint({0, 0});
    plain->setColor(kResultColour);
    // Added before the picture so that the plain colour lies behind it.
    background->addChild(plain);
    Sprite* picture = Sprite::create("candleBg.png");
    picture->setAnchorPoint({0.5f, 0});
    picture->setPosition(size.width * 0.5f, 0);
    background->addChild(picture);
    endOnResultScreen(background, score);
}
