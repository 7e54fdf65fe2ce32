#include "game/GameFlappyBird.h"

#include <cmath>
#include <cstdlib>

#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "game/AutoplayInput.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr float kWorldSpeed = 5; // units per frame: ground and pipes
constexpr Color3B kPassedPipe{166, 166, 166};
} // namespace

GameFlappyBird* GameFlappyBird::create() {
    return createAutoreleased<GameFlappyBird>();
}

GameFlappyBird::GameFlappyBird() : MiniGameLayer(0) {}

float GameFlappyBird::flyingHeight() const { return getContentSize().height - groundHeight; }

Vec2 GameFlappyBird::birdStart() const {
    return {getContentSize().width * 0.3f, groundHeight + flyingHeight() * 0.5f};
}

bool GameFlappyBird::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    if (!ground.lay(this, "ground.png", size.width, {0, 0}, 0, 3, true)) return false;
    groundHeight = ground.height();

    bird = Sprite::create("GreenSp.png");
    bird->setPosition(birdStart());
    addChild(bird, 2);
    helpFinger = Sprite::create("helpFinger.png");
    helpFinger->setPosition(size.width * 0.5f, bird->getPositionY() - 10);
    addChild(helpFinger);
    setReadyHint(helpFinger);

    const double P = flyingHeight();
    pipeSpacing = static_cast<float>(P * 0.5);
    gap = static_cast<float>(P * 0.2);
    lowestPipe = static_cast<float>(P * 0.2);
    highestPipe = static_cast<float>(P * 0.6);

    reload();
    addTouchListener()->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    scheduleUpdate();
    return true;
}

void GameFlappyBird::reload() {
    MiniGameLayer::reload();
    recycleAll(pipes);
    velocity = 0;
    showScore(0);
    genTwoPipes(getContentSize().width);
    bird->stopAllActions(); // a bob left over from the last game would drift the bird
    bird->setPosition(birdStart());
    MoveBy* bob = MoveBy::create(0.2f, {0, 10});
    bird->runAction(RepeatForever::create(Sequence::create({bob, bob->reverse()})));
}

Sprite* GameFlappyBird::dequeuePipe() {
    return takeSprite(pipes, this, [] { return Sprite::create("pipe.png"); }, {0, 0, 0});
}

void GameFlappyBird::genTwoPipes(float x) {
    Sprite* upper = dequeuePipe();
    Sprite* lower = dequeuePipe();
    // On an absurdly short screen the range is empty: every lower pipe is then the lowest one.
    const long range = static_cast<long>(std::trunc(highestPipe - lowestPipe));
    const float lowerHeight = (range > 0 ? static_cast<float>(Random::shared().below(range)) : 0) + lowestPipe;
    const float upperHeight = flyingHeight() - lowerHeight - gap;
    // Both show the top of the picture (the cap), cut to their heights.
    Rect rect = lower->getTextureRect();
    rect.size.height = lowerHeight;
    lower->setTextureRect(rect);
    rect.size.height = upperHeight;
    upper->setTextureRect(rect);
    const Size size = getContentSize();
    lower->setFlippedY(false);
    lower->setAnchorPoint({0, 0});
    lower->setPosition(x, groundHeight);
    upper->setFlippedY(true);
    upper->setAnchorPoint({0, 1});
    upper->setPosition(x, size.height);
}

void GameFlappyBird::recyclePipe() { recycleOldest(pipes); }

void GameFlappyBird::scrollGround(float distance) { ground.scroll(distance); }

void GameFlappyBird::scrollPipes(float distance) {
    const auto& active = pipes.active;
    for (Sprite* pipe : active) pipe->setPositionX(pipe->getPositionX() - distance);
    if (!active.empty() && active.front()->getBoundingBox().getMaxX() <= 0) {
        recyclePipe();
        recyclePipe();
    }
    const float width = getContentSize().width;
    if (active.empty()) {
        genTwoPipes(width);
    } else if (const float due = active.back()->getPositionX() + pipeSpacing; due <= width) {
        // At the spacing's end, not at the edge: a pair placed at the edge would sit a frame's motion
        // further on, so the gaps (and the game) would change with the display's refresh rate.
        genTwoPipes(due);
    }
}

bool GameFlappyBird::checkCollision() const {
    return hitsAny(bird->getBoundingBox(), pipes);
}

void GameFlappyBird::update(float dt) {
    const float frames = framesIn(dt);
    scrollGround(kWorldSpeed * frames); // in every state
    if (gameState == kPlaying) {
        updatePlaying(dt, frames);
    } else if (gameState == kFalling) {
        updateFalling(dt);
    }
}

void GameFlappyBird::updatePlaying(float dt, float frames) {
    scrollPipes(kWorldSpeed * frames);
    if (checkCollision()) {
        gameState = kFalling;
        velocity = 0;
        Sound::playErrorEffect();
        return;
    }
    const float height = bird->getContentSize().height;
    bird->setPositionY(bird->getPositionY() + moveThenAccelerate(velocity, -gravity, dt));
    if (bird->getPositionY() - height <= groundHeight) {
        gameState = kFalling; // the ground ends the run silently
    } else if (bird->getPositionY() + height >= getContentSize().height) {
        bird->setPositionY(getContentSize().height - height);
    }
    scorePassedPair();
}

void GameFlappyBird::scorePassedPair() {
    const auto& active = pipes.active;
    const size_t upper = oldestUnpassed(pipes, 2); // later pairs lie further right
    if (upper + 1 >= active.size()) return;
    const float birdLeft = bird->getPositionX() - bird->getContentSize().width * 0.5f;
    if (active[upper]->getBoundingBox().getMaxX() >= birdLeft) return;
    active[upper]->setColor(kPassedPipe);
    active[upper + 1]->setColor(kPassedPipe);
    scorePassed(active[upper]);
}

void GameFlappyBird::updateFalling(float dt) {
    if (bird->getPositionY() - bird->getContentSize().height * 0.5f > groundHeight) {
        bird->setPositionY(bird->getPositionY() + moveThenAccelerate(velocity, -2 * gravity, dt));
    } else {
        gotoGameOver();
    }
}

void GameFlappyBird::startPlaying() { bird->stopAllActions(); }

bool GameFlappyBird::onTouchBegan(Touch*, Event*) {
    startIfReady();
    if (gameState == kPlaying) {
        velocity = flapVelocity;
        Sound::playTouchEffect(false);
    }
    return true; // claimed in every state; ignored while falling
}

void GameFlappyBird::gotoGameOver() { showResult(std::string("flappyBg.png"), score); }

float GameFlappyBird::nextGapCentre() const {
    const size_t upper = oldestUnpassed(pipes, 2);
    if (upper + 1 >= pipes.active.size()) return birdStart().y;
    return groundHeight + pipes.active[upper + 1]->getContentSize().height + gap * 0.5f;
}

void GameFlappyBird::autoplayStep(AutoplayInput& input) {
    if (!botMayAct()) return;
    // A flap lifts the bird about 90 over 17 frames: flapping 30 under the middle of a gap of 0.2 P
    // (about 250) keeps it clear of both pipes, and leaves room to climb to the next gap in time.
    constexpr float kMargin = 30;
    if (gameState == kReady || bird->getPositionY() < nextGapCentre() - kMargin) input.tap(bird->getPosition());
}

std::optional<Vec2> GameFlappyBird::oneTouchPoint() { return anywhere(); }
