/*
 * Changes the classic course in two places: black tiles get a randomly drawn colour, and the
 * result is laid over a background of four bands built here. The clock and the finish block stay
 * with GameClassic.
 */
#include "game/GameColorful.h"

#include <cstdlib>

#include "math/Random.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
const Color3B kBandColours[4] = {{255, 154, 13}, {32, 175, 248}, {102, 219, 60}, {210, 108, 235}};
}

Node* GameColorful::makeBands() {
    const Size size = getContentSize();
    Node* bands = Node::create();
    bands->setContentSize(size);
    for (int i = 0; i < 4; ++i) {
        Sprite* band = Sprite::create("whiteBlock.png", {0, 0, size.width, size.height * 0.25f});
        band->setAnchorPoint({0, 0});
        // Anchored at the bottom left, the bands stack upwards by quarters: on a height of 800,
        // band 2 starts at 400.
        band->setPosition(0, size.height * 0.25f * static_cast<float>(i));
        band->setColor(kBandColours[i]);
        bands->addChild(band);
    }
    return bands;
}

void GameColorful::complete() {
    // A repeated call stops here, before a second set of bands is built.
    if (hasResultScreen()) return;
    pause();
    gameOver = true;
    presentResult(makeBands(), timeScore());
    showFinishBlock();
    scoreLabel->setVisible(false);
}

Color3B GameColorful::getTileColor(int type) const {
    // Each call draws again, so asking twice for one tile can give two colours.
    if (type == kTileBlack) return BLINK_COLORS[Random::shared().below(6)];
    return GameLayer::getTileColor(type);
}
