#include "game/GameLightning.h"

#include "actions/Actions.h"
#include "scene/Sprite.h"

using namespace eng;

GameLightning::GameLightning() : GameArcade(-1) {}

bool GameLightning::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    const Size size = getContentSize();
    overlay = Sprite::create("whiteBlock.png", {0, 0, size.width, size.height});
    // The board node is centred on the layer: its centre in its own space is the layer's centre.
    overlay->setPosition(size.width * 0.5f, size.height * 0.5f);
    boardNode->addChild(overlay);
    // 3 s of clear board, 1.5 s darkening to black, 4 flashes, then gone.
    darkenCycle = RepeatForever::create(Sequence::create({DelayTime::create(3), EaseSineOut::create(FadeTo::create(1.5f, 255)),
                                                          Blink::create(0.45f, 4),
                                                          EaseSineOut::create(FadeOut::create(0.05f))}));
    return true;
}

void GameLightning::clearOverlay() {
    overlay->stopAction(darkenCycle.get()); // first: a blink that stops restores the visibility it found
    overlay->setVisible(false);
}

void GameLightning::reload() {
    GameArcade::reload();
    clearOverlay();
    overlay->setColor({0, 0, 0});
    overlay->setOpacity(0);
}

void GameLightning::start() {
    GameArcade::start();
    overlay->setVisible(true);
    overlay->stopAction(darkenCycle.get());
    overlay->runAction(darkenCycle.get());
}

void GameLightning::end(const Color3B& colour) {
    clearOverlay();
    GameArcade::end(colour);
}

Color3B GameLightning::getEndColor(Node*) { return {40, 155, 235}; }
