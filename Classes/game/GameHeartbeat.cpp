/*
 * Plays the arcade board against a life counter shown in the score label. Reload sets the starting
 * life, a tap adds one, and both miss and end take the penalty. While life remains the board
 * carries on; once it is used up, finish shows 0 and opens the result screen with the multiplied
 * score.
 */
#include "game/GameHeartbeat.h"

#include "Helper/Share/CodeConvert.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

GameHeartbeat::GameHeartbeat() : GameArcade(-1) {}

bool GameHeartbeat::init() {
    if (!GameArcade::init()) return false;
    setScore("0");
    // The heart plate replaces the score plate: the label shows life, not tiles.
    if (Texture* plate = Director::instance().getTextureCache().addImage("numBg3.png")) {
        scoreBackground->setTexture(plate);
        scoreBackground->setTextureRect({0, 0, plate->getContentSize().width, plate->getContentSize().height});
    }
    scoreBackground->setScale(0.6f);
    scoreBackground->setOpacity(200);
    // Puts the plate's top edge 10 units below the top of the layer. The picture and the scale are
    // set before this line because both enter the height.
    const float y = getContentSize().height -
                    scoreBackground->getContentSize().height * 0.5f * scoreBackground->getScaleY() - 10;
    scoreBackground->setPositionY(y);
    scoreLabel->setPositionY(y);
    return true;
}

void GameHeartbeat::showLife(int value) {
    char text[CodeConvert::kTextCapacity];
    setScore(CodeConvert::intToString(text, value));
}

void GameHeartbeat::reload() {
    GameArcade::reload();
    life = kStartLife;
    showLife(life);
}

void GameHeartbeat::touch(Sprite* tile) {
    GameArcade::touch(tile);
    ++life;
    // Written after the base call, so the label ends on the life value.
    showLife(life);
}

void GameHeartbeat::finish() {
    // Life can be negative here (3 left minus 5 gives -2), so 0 is shown instead.
    showLife(0);
    endWithFileName("runningBg.png", score * kScoreFactor);
}

void GameHeartbeat::miss(Sprite* tile) {
    life -= kPenalty;
    errorAnimation(tile);
    if (life > 0) {
        showLife(life); // the tile stays among the missed ones: it is not reported again
        return;
    }
    finish();
}

void GameHeartbeat::end(Node*) {
    const int before = life;
    life -= kPenalty;
    // The same limit as in miss: from 6 life the game goes on with 1, from 5 it ends.
    if (before > kPenalty) {
        showLife(life);
        return;
    }
    finish();
}

void GameHeartbeat::errorAnimation(Sprite* tile) {
    if (!tile) return;
    Sprite* marker = Sprite::create("dropped.png");
    const Size markerSize = marker->getContentSize();
    // Only x follows the tile; the height is fixed near the bottom, as a missed tile is already
    // off the screen.
    marker->setPosition(convert(tile->getPosition()).x, markerSize.height * 0.5f + 150);
    Sprite* minus = Sprite::create("jianfen.png");
    minus->setPosition(markerSize.width * 0.5f, markerSize.height + minus->getContentSize().height * 0.5f + 20);
    marker->addChild(minus);
    marker->setScale(0.1f);
    addChild(marker, 2);
    // Grows for 0.2 s, stays 0.3 s, shrinks for 0.2 s and then removes itself together with its
    // child.
    marker->runAction(Sequence::create({EaseExponentialInOut::create(ScaleTo::create(0.2f, 1)), DelayTime::create(0.3f),
                                        ScaleTo::create(0.2f, 0), RemoveSelf::create()}));
}
