/*
 * Lets bars fall past a ball that keeps its height while taps steer it sideways. update() splits
 * by state: updatePlaying() moves the world and makes, recycles and scores pairs; after die() has
 * reversed the fall, updateDying() runs the scene back, drops the ball and brings up the result.
 * Bars enter the pool left before right, and in MASTER two hammers enter in the same order, so
 * equal indices in the two active lists belong together. reload() sets up each game and needs the
 * ball and the ground that init() builds.
 */
#include "game/GameSwing.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/AutoplayInput.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "render/SpriteFrame.h"
#include "scene/Sprite.h"
#include "ui/CustomActions.h"

using namespace eng;

namespace {
constexpr float kBarHeight = 50;
constexpr float kBallLift = 40;         // the ball's centre above the ground
constexpr float kFirstPairDrop = 80;    // the first pair starts this far below the top
constexpr float kHammerInset = 10;      // a hammer hangs this far inside its bar's inner end
constexpr float kHammerSwing = 20;      // degrees: from 20 to 0 and back
constexpr float kHammerHalfPeriod = 1.5f;
constexpr float kRunBackGravity = 70;   // the dying scene's speed gained per second
constexpr Vec2 kEyeRight{15, 10};
constexpr Vec2 kEyeLeft{-15, 10};
constexpr Color3B kResultColour{138, 123, 194};
const char* const kSheet = "Swings.plist";

Sprite* frameSprite(const std::string& name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) log("GameSwing - no frame %s in %s", name.c_str(), kSheet);
    return sprite;
}
} // namespace

GameSwing* GameSwing::create(int subMode) { return createAutoreleased<GameSwing>(subMode); }

GameSwing::GameSwing(int subMode_) : MiniGameLayer(subMode_) {
    Director::instance().getSpriteFrameCache().addSpriteFramesWithFile(kSheet);
}

GameSwing::~GameSwing() = default;

// Rests on groundHeight, so it is right only once init() has laid the ground.
Vec2 GameSwing::ballStart() const { return {getContentSize().width * 0.5f, groundHeight + kBallLift}; }

Sprite* GameSwing::ballSprite() const { return static_cast<Sprite*>(ball->getChildByTag(kBall)); }

bool GameSwing::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    const double W = size.width, H = size.height;
    pairSpacing = static_cast<float>(H * (subMode == kMaster ? 0.35 : 0.3));
    // The shares add up to the width, 0.1 + 0.4 + 0.5 = 1, so while the left bar stays between the
    // narrowest and the widest, the right bar does too.
    gap = static_cast<float>(W * 0.4);
    narrowestBar = static_cast<float>(W * 0.1);
    widestBar = static_cast<float>(W * 0.5);
    if (!ground.lay(this, "ground.png", size.width, {0, 0}, 0, 3, false)) return false;
    groundHeight = ground.height();

    look = static_cast<int>(Random::shared().below(4));
    const std::string k = std::to_string(look);
    Sprite* ballPicture = frameSprite("sBall_" + k + ".png");
    Sprite* wing = frameSprite("wing_" + k + "_0.png");
    Sprite* eye = frameSprite("ball_eye.png");
    if (!ballPicture || !wing || !eye) return false;
    std::vector<SpriteFrame*> flaps;
    for (int i = 0; i < 4; ++i) {
        SpriteFrame* frame = Director::instance().getSpriteFrameCache().getSpriteFrameByName(
            "wing_" + k + "_" + std::to_string(i) + ".png");
        if (!frame) return false;
        flaps.push_back(frame);
    }
    ball = Node::create();
    ballPicture->setTag(kBall);
    wing->setTag(kWing);
    eye->setTag(kEye);
    const float ballHeight = ballPicture->getContentSize().height, wingHeight = wing->getContentSize().height;
    wing->setPosition(0, ballHeight * 0.5f + wingHeight * 0.5f);
    eye->setPosition(kEyeRight);
    ball->addChild(ballPicture);
    ball->addChild(wing);
    ball->addChild(eye);
    ball->setPosition(ballStart());
    addChild(ball, 1);
    // Kept in a member because reload() stops the wing and runs the same action again. One cycle
    // lasts 4 * 0.08 = 0.32 s.
    wingAnimation = RepeatForever::create(Animate::create(Animation::create(flaps, 0.08f)));

    helpFinger = Sprite::create("helpFinger_swing.png");
    helpFinger->setAnchorPoint({0.5f, 0});
    helpFinger->setPosition(size.width * 0.5f, ball->getPositionY() + ballHeight * 0.5f + wingHeight * 0.5f + 30);
    addChild(helpFinger);
    setReadyHint(helpFinger);

    bars.reserve(8);
    hammers.reserve(8);
    // Comes before the listener and the updates, so the first tap and the first frame find a pair
    // in place.
    reload();
    addTouchListener()->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    scheduleUpdate();
    return true;
}

void GameSwing::reload() {
    MiniGameLayer::reload();
    // Set anew because die() turned it round and the run back sped it up. Negative is downwards.
    fallSpeed = -5;
    sidewaysVelocity = 0; // the acceleration's direction carries over from the last game
    showScore(0);
    ball->stopAllActions(); // a bob left over from the last game would drift the ball
    ball->setPosition(ballStart());
    MoveBy* bob = MoveBy::create(0.5f, {0, 10});
    ball->runAction(RepeatForever::create(Sequence::create({bob, bob->reverse()})));
    Node* wing = ball->getChildByTag(kWing);
    wing->stopAllActions();
    wing->runAction(wingAnimation.get());
    ball->getChildByTag(kEye)->setPosition(kEyeRight);
    recycleAll(bars);
    while (hammers.oldest()) recyclePendulum();
    genTwoPipes(getContentSize().height);
    moveWorld(-kFirstPairDrop, false);
    for (Sprite* piece : ground.pieces()) piece->setPositionY(0);
    landingShakeStarted_ = false;
}

Sprite* GameSwing::dequeuePipe() {
    return takeSprite(bars, this, [] { return Sprite::create("whiteBlock.png"); }, Color3B::BLACK);
}

void GameSwing::recyclePipe() { recycleOldest(bars); }

// The first lambda builds a hammer for the pool: the node is the pivot, and rope and weight hang
// below it by their top anchors. The swing stays with the hammer, so a reused one goes on from the
// angle at which it was paused.
Node* GameSwing::dequeuePendulum() {
    Node* hammer = hammers.take(
        [this] {
            const Size size = getContentSize();
            Node* fresh = Node::create();
            const float ropeHeight = size.height * 0.1f, side = size.width * 0.1f;
            Sprite* rope = Sprite::create("whiteBlock.png");
            rope->setTextureRect({0, 0, 5, ropeHeight});
            rope->setColor(Color3B::BLACK);
            rope->setAnchorPoint({0.5f, 1});
            rope->setTag(kRope);
            fresh->addChild(rope, 1);
            Sprite* weight = Sprite::create("whiteBlock.png");
            weight->setTextureRect({0, 0, side, side});
            weight->setColor(Color3B::BLACK);
            weight->setAnchorPoint({0.5f, 1});
            weight->setPosition(0, -ropeHeight);
            weight->setTag(kWeight);
            fresh->addChild(weight, 1);
            // The height is the reach from pivot to lower end, which genPairWhenDue() and the bot
            // read back. On a 640 by 1136 frame it is 113.6 + 64 = 177.6.
            fresh->setContentSize({0, ropeHeight + side});
            fresh->setRotation(kHammerSwing);
            // Turns from 20 degrees to 0 in 1.5 s and back in another 1.5 s, so the hammer swings
            // to one side of the vertical only.
            RotateBy* swing = RotateBy::create(kHammerHalfPeriod, -kHammerSwing);
            fresh->runAction(RepeatForever::create(Sequence::create({swing, swing->reverse()})));
            addChild(fresh);
            return fresh;
        },
        [](Node*) {});
    hammer->setVisible(true);
    hammer->resume(); // a hammer from the free pool was paused there
    return hammer;
}

void GameSwing::recyclePendulum() {
    Node* hammer = hammers.oldest();
    if (!hammer) return;
    hammer->pause(); // its swing costs nothing while it waits
    hammer->setVisible(false);
    hammers.giveBack(hammer);
}

// `y` is the bars' lower edge. On a 640-wide frame the left bar is 64 to 319 wide and the right
// one takes what the 256 gap leaves, 320 down to 65. The left bar is taken first: scoring and the
// bot count on that order.
void GameSwing::genTwoPipes(float y) {
    Sprite* left = dequeuePipe();
    Sprite* right = dequeuePipe();
    const long range = static_cast<long>(std::trunc(widestBar - narrowestBar));
    const float leftWidth = (range > 0 ? static_cast<float>(Random::shared().below(range)) : 0) + narrowestBar;
    const float width = getContentSize().width;
    const float rightWidth = width - leftWidth - gap;
    Rect rect = left->getTextureRect();
    left->setTextureRect({rect.origin.x, rect.origin.y, leftWidth, kBarHeight});
    right->setTextureRect({rect.origin.x, rect.origin.y, rightWidth, kBarHeight});
    left->setAnchorPoint({0, 0});
    left->setPosition(0, y);
    right->setAnchorPoint({1, 0});
    right->setPosition(width, y);
    if (subMode != kMaster) return;
    dequeuePendulum()->setPosition(leftWidth - kHammerInset, y + kBarHeight * 0.5f);
    dequeuePendulum()->setPosition(width - rightWidth + kHammerInset, y + kBarHeight * 0.5f);
}

// Brings the weight's box from the hammer's space into the one the ball and bars use, as an
// upright box around the turned weight. At 20 degrees a square of 64 needs 64 * (0.940 + 0.342),
// about 82.
Rect GameSwing::weightBox(const Node* hammer) {
    const Node* weight = hammer->getChildByTag(kWeight);
    return hammer->getNodeToParentTransform().applyToRect(weight->getBoundingBox());
}

bool GameSwing::checkCollision() const {
    // Only the ball picture counts, centred on the node. The wing and the eye may overlap a bar,
    // and a hammer's rope is not tested either.
    const Size own = ballSprite()->getContentSize();
    const Vec2 at = ball->getPosition();
    const Rect box{at.x - own.width * 0.5f, at.y - own.height * 0.5f, own.width, own.height};
    if (hitsAny(box, bars)) return true;
    if (subMode == kMaster)
        for (Node* hammer : hammers.active)
            if (box.intersectsRect(weightBox(hammer))) return true;
    return false;
}

void GameSwing::moveWorld(float dy, bool withGround) {
    for (Sprite* bar : bars.active) bar->setPositionY(bar->getPositionY() + dy);
    for (Node* hammer : hammers.active) hammer->setPositionY(hammer->getPositionY() + dy);
    if (withGround)
        for (Sprite* piece : ground.pieces()) piece->setPositionY(piece->getPositionY() + dy);
}

void GameSwing::update(float dt) {
    const float frames = framesIn(dt);
    if (gameState == kPlaying) {
        updatePlaying(dt, frames);
    } else if (gameState == kDying) {
        updateDying(dt);
    }
}

void GameSwing::die(bool shake) {
    gameState = kDying;
    // Turns -5 into 5, so the same speed carries the scene back up and then the ball down.
    fallSpeed = -fallSpeed;
    if (shake) runAction(Shake::create(0.2f, {0, 4}));
    Sound::playErrorEffect();
}

void GameSwing::updatePlaying(float dt, float frames) {
    if (checkCollision()) {
        sidewaysVelocity = 0;
        die(true);
        return;
    }
    moveWorld(fallSpeed * frames, false);
    // Both bars of a pair share one height, so the oldest bar speaks for its pair. The hammers
    // leave in the same step, or their indices would no longer match the bars'.
    if (!bars.active.empty() && bars.active.front()->getBoundingBox().getMaxY() <= 0) {
        recyclePipe();
        recyclePipe();
        if (subMode == kMaster) {
            recyclePendulum();
            recyclePendulum();
        }
    }
    genPairWhenDue();
    const Sprite* first = ground.pieces().front();
    // The ground sinks until its top is groundMargin below the screen and then waits there, which
    // limits how far the scene has to run back after a long game.
    if (first->getPositionY() + first->getContentSize().height + groundMargin > 0)
        for (Sprite* piece : ground.pieces()) piece->setPositionY(piece->getPositionY() + fallSpeed * frames);
    scorePassedPair();

    const float halfWidth = ballSprite()->getContentSize().width * 0.5f;
    if (ball->getPositionX() + halfWidth >= getContentSize().width || ball->getPositionX() - halfWidth <= 0) {
        die(false); // a wall: no shake until the ball lands
        return;
    }
    // A tap turns the acceleration, not the velocity, so the ball drifts on the old way until that
    // speed is used up.
    ball->setPositionX(ball->getPositionX() + accelerateThenMove(sidewaysVelocity, sidewaysAcceleration, dt));
}

float GameSwing::pairLine() const {
    const float width = getContentSize().width, height = getContentSize().height;
    // On a landscape frame the width lies above the top edge: a pair would be due every frame, stacked
    // bars with no room between them. The height keeps the spacing the rule gives a portrait frame.
    return width >= 1.3f * height ? height : width;
}

void GameSwing::genPairWhenDue() {
    const float height = getContentSize().height;
    // The newest pair's mark (its bar, or in MASTER its hammers' lower ends) and where a new pair's bars go
    // when it comes just as that mark is a spacing below W (the width, as the rule is).
    float mark = 0, top = height;
    bool none = false;
    if (subMode == kMaster) {
        const Node* newest = hammers.active.empty() ? nullptr : hammers.active.back();
        const float reach = newest ? newest->getContentSize().height : 0;
        // Puts the new hammers' lower ends at the top edge: with height 1136, reach 177.6 and half
        // a bar 25, the bars go to 1288.6 and the hammers hang from 1313.6 down to 1136.
        top = height + reach - (bars.active.empty() ? 0 : bars.active.front()->getContentSize().height * 0.5f);
        none = newest == nullptr;
        if (newest) mark = newest->getPositionY() - reach;
    } else {
        none = bars.active.empty();
        if (!none) mark = bars.active.back()->getPositionY();
    }
    // Lower by how far the mark has passed that point: a pair made at the top edge now would sit part of a
    // frame's fall further on, so the gaps (and the game) would change with the display's refresh rate.
    const float late = pairLine() - (mark + pairSpacing);
    // With no pair in play `late` has no meaning and is not used. Outside MASTER on a 640 by 1136
    // frame the spacing is 340.8, so a pair is due once the newest bar is down to 299.2. Found at
    // 295 it is 4.2 late, and the new pair goes to 1131.8.
    if (none) {
        genTwoPipes(top);
    } else if (late >= 0) {
        genTwoPipes(top - late);
    }
}

void GameSwing::scorePassedPair() {
    // A pair is judged and marked by its left bar alone; the step of 2 passes over the right one,
    // so each pair scores once.
    const size_t left = oldestUnpassed(bars, 2);
    if (left >= bars.active.size()) return;
    const float ballBottom = ball->getPositionY() - ballSprite()->getContentSize().height * 0.5f;
    if (bars.active[left]->getBoundingBox().getMaxY() >= ballBottom) return;
    scorePassed(bars.active[left]);
    playPointSound();
}

// Works in stages, at most one a frame: the scene runs back, the ball drops, then it lands. The
// first two share fallSpeed, so the ball starts down with the speed the scene had gained.
void GameSwing::updateDying(float dt) {
    if (ground.pieces().front()->getPositionY() < 0) { // the scene runs back until the ground is in place
        moveWorld(accelerateThenMove(fallSpeed, kRunBackGravity, dt), true);
        return;
    }
    if (ball->getPositionY() - ballSprite()->getContentSize().height * 0.5f > groundHeight) {
        ball->setPositionY(ball->getPositionY() - accelerateThenMove(fallSpeed, kRunBackGravity, dt));
        return;
    }
    // The last step back may have carried the ground past 0.
    for (Sprite* piece : ground.pieces()) piece->setPositionY(0);
    if (landingShakeStarted_) return; // one landing shake, one result
    landingShakeStarted_ = true;
    runAction(Sequence::create(Shake::create(0.2f, {0, 4}), CallFunc::create([this] { gotoGameOver(); })));
}

void GameSwing::startPlaying() {
    sidewaysVelocity = 0;
    // Stops the bob wherever it is, so the ball plays at that height, up to 10 above its start.
    ball->stopAllActions();
}

bool GameSwing::onTouchBegan(Touch*, Event*) {
    startIfReady();
    if (gameState == kPlaying) {
        // Comes after startIfReady(), so a tap that sets the game playing also turns the
        // acceleration.
        sidewaysAcceleration = -sidewaysAcceleration;
        ball->getChildByTag(kEye)->setPosition(sidewaysAcceleration > 0 ? kEyeRight : kEyeLeft);
        Sound::playTouchEffect(false);
    }
    return true; // claimed in every state; ignored while dying
}

void GameSwing::gotoGameOver() {
    stopAllActions();
    ball->getChildByTag(kWing)->stopAllActions();
    showResult(kResultColour, score);
}

void GameSwing::autoplayStep(AutoplayInput& input) {
    if (!botMayAct()) return;
    const float x = ball->getPositionX();
    if (gameState == kReady) {
        input.tap({x, ball->getPositionY()});
        return;
    }
    // The opening of the next pair not passed; in MASTER narrowed by its hammers at their widest swing.
    const size_t left = oldestUnpassed(bars, 2);
    if (left + 1 >= bars.active.size()) return;
    float from = bars.active[left]->getBoundingBox().getMaxX();
    float to = bars.active[left + 1]->getBoundingBox().getMinX();
    // The hammers swing to the left of their pivots: the left one reaches furthest right when it
    // hangs straight, the right one intrudes by its full swing. With a reach of 177.6 that is
    // 0.342 * 177.6, about 60.7, plus half the weight.
    if (subMode == kMaster && hammers.active.size() >= left + 2) {
        const Node* leftHammer = hammers.active[left];
        const Node* rightHammer = hammers.active[left + 1];
        const float reach = leftHammer->getContentSize().height;
        const float swing = std::sin(kHammerSwing * static_cast<float>(M_PI) / 180) * reach;
        const float side = getContentSize().width * 0.1f;
        from = std::max(from, leftHammer->getPositionX() + side * 0.5f);
        to = std::min(to, rightHammer->getPositionX() - swing - side * 0.5f);
    }
    const float target = (from + to) * 0.5f;
    constexpr float kLookAhead = 20; // frames
    const float ahead = x + sidewaysVelocity * kLookAhead;
    // Taps when the acceleration points away from the target as seen from the expected place. At x
    // 300 with velocity 2 and target 320 the ball is expected at 340, so a push to the right is
    // turned before the ball gets there.
    if ((target - ahead) * sidewaysAcceleration < 0) input.tap({x, ball->getPositionY()});
}

std::optional<Vec2> GameSwing::oneTouchPoint() { return anywhere(); }
