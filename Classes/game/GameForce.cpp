#include "game/GameForce.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Sound.h"
#include "game/AutoplayInput.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr float kFallSpeed = 15; // units per frame
} // namespace

GameForce* GameForce::create() {
    return createAutoreleased<GameForce>();
}

GameForce::GameForce() : MiniGameLayer(0) { heldFingers_.reserve(10); }

bool GameForce::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    // Each piece is cut 30 taller than the picture: its last row stretches down past the screen's foot.
    GroundStrip ground;
    if (!ground.lay(this, "ground.png", size.width, {0, 0}, 0, 3, false, 30)) return false;
    groundHeight = ground.height();

    leftFigure = Sprite::create("kiss01.png");
    leftFigure->setAnchorPoint({1, 0});
    addChild(leftFigure);
    rightFigure = Sprite::create("kiss02.png");
    rightFigure->setFlippedX(true);
    rightFigure->setAnchorPoint({0, 0});
    addChild(rightFigure);

    helpFinger = Sprite::create("helpFinger2e.png");
    helpFinger->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(helpFinger);
    setReadyHint(helpFinger);
    blockSpacing = static_cast<float>(size.height * 0.45);
    spreadSpeed = static_cast<float>(size.width * 0.028);

    reload();
    EventListenerTouchOneByOne* listener = addTouchListener();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    scheduleUpdate();
    return true;
}

void GameForce::reload() {
    MiniGameLayer::reload();
    recycleAll(blocks);
    const float centre = getContentSize().width * 0.5f;
    leftFigure->setPosition(centre, groundHeight);
    rightFigure->setPosition(centre, groundHeight);
    showScore(0);
    genTwoBlocks(getContentSize().height);
}

Sprite* GameForce::dequeueBlock() {
    const Size size = getContentSize();
    const Rect cut{0, 0, size.width * 0.15f, size.height * 0.15f};
    return takeSprite(blocks, this, [&] { return Sprite::create("whiteBlock.png", cut); }, {0, 0, 0});
}

void GameForce::recycleBlock() { recycleOldest(blocks); }

void GameForce::genTwoBlocks(float y) {
    Sprite* left = dequeueBlock();
    Sprite* right = dequeueBlock();
    const Size size = getContentSize();
    const float blockWidth = left->getContentSize().width;
    const long range = static_cast<long>(std::trunc(size.width * 0.5f - blockWidth));
    const float x = (range > 0 ? static_cast<float>(Random::shared().below(range)) : 0) + blockWidth;
    left->setAnchorPoint({1, 0});
    left->setPosition(x, y);
    right->setAnchorPoint({0, 0});
    right->setPosition(size.width - x, y);
}

bool GameForce::checkCollision() const {
    // The scene is mirrored: the left figure meets the left block at the same moment.
    return hitsAny(rightFigure->getBoundingBox(), blocks);
}

void GameForce::update(float dt) {
    if (gameState != kPlaying) return;
    if (checkCollision()) {
        gameState = kOver;
        gotoGameOver();
        return;
    }
    const float frames = framesIn(dt);
    moveBlocks(kFallSpeed * frames);
    moveFigures(spreadSpeed * frames);
    scorePassedPair();
}

void GameForce::moveBlocks(float distance) {
    const auto& active = blocks.active;
    for (Sprite* block : active) block->setPositionY(block->getPositionY() - distance);
    if (active.front()->getBoundingBox().getMaxY() <= 0) {
        recycleBlock();
        recycleBlock();
    }
    // At the spacing's end, not at the edge: a pair placed at the edge would sit a frame's fall higher, so
    // the gaps would change with the display's refresh rate.
    if (const float due = active.back()->getPositionY() + blockSpacing; due <= getContentSize().height)
        genTwoBlocks(due);
}

void GameForce::moveFigures(float distance) {
    const float centre = getContentSize().width * 0.5f;
    const float leftX = leftFigure->getPositionX();
    float offset = 0; // how far each figure moves outwards
    if (pressed) {
        // Apart until the left figure reaches the screen's edge, never past it.
        const float room = leftFigure->getBoundingBox().getMinX();
        if (room > 0) offset = std::min(distance, room);
    } else if (leftX < centre) {
        offset = -std::min(distance, centre - leftX); // together, and no further than the centre
    }
    leftFigure->setPositionX(leftX - offset);
    rightFigure->setPositionX(rightFigure->getPositionX() + offset);
}

void GameForce::scorePassedPair() {
    const size_t left = oldestUnpassed(blocks, 2);
    if (left >= blocks.active.size()) return;
    if (blocks.active[left]->getBoundingBox().getMaxY() >= leftFigure->getPositionY()) return; // the feet
    Sound::playTouchEffect(false);
    scorePassed(blocks.active[left]);
}

void GameForce::startPlaying() {
    heldFingers_.clear(); // fingers lifted while the result screen was up were never heard
}

bool GameForce::onTouchBegan(Touch* touch, Event*) {
    startIfReady();
    if (std::find(heldFingers_.begin(), heldFingers_.end(), touch->getId()) == heldFingers_.end())
        heldFingers_.push_back(touch->getId());
    pressed = true;
    return true;
}

void GameForce::onTouchEnded(Touch* touch, Event*) {
    std::erase(heldFingers_, touch->getId());
    if (gameState != kOver) pressed = !heldFingers_.empty();
}

void GameForce::gotoGameOver() {
    Sound::playErrorEffect();
    const Size size = getContentSize();
    Node* background = Node::create();
    Sprite* tint = Sprite::create("whiteBlock.png", {0, 0, size.width, size.height});
    tint->setAnchorPoint({0, 0});
    tint->setColor({250, 66, 120});
    background->addChild(tint);
    Sprite* heart = Sprite::create("kissBg.png");
    heart->setPosition(size.width * 0.5f, size.height * 0.5f);
    heart->setOpacity(50);
    background->addChild(heart);
    showResult(background, score);
}

float GameForce::nextPairEdge() const {
    const auto& active = blocks.active;
    const float feet = leftFigure->getPositionY();
    for (size_t i = 0; i + 1 < active.size(); i += 2)
        if (active[i]->getBoundingBox().getMaxY() >= feet) return active[i]->getBoundingBox().getMaxX();
    return -1;
}

void GameForce::autoplayStep(AutoplayInput& input) {
    if (!botMayAct()) return;
    const Size size = getContentSize();
    // Together the figures fill 2 x their width about the centre; a gap narrower than that and a margin
    // needs them apart, where they meet only gaps wider than the window less their widths.
    constexpr float kMargin = 70;
    const float edge = nextPairEdge();
    const float figures = leftFigure->getContentSize().width + rightFigure->getContentSize().width;
    const bool apart = edge >= 0 && size.width - 2 * edge < figures + kMargin;
    botHold(input, 0, {size.width * 0.5f, size.height * 0.5f}, apart || gameState == kReady);
}
