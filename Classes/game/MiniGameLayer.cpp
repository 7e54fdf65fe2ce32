/*
 * Gives the action mini-games their common run states, scoring, frame-scaled motion, bot fingers,
 * ground strips and sprite pools. A run goes from ready to playing through startIfReady(), and
 * reload() returns it to ready; showResult() pauses the layer but leaves gameState alone, so
 * botMayAct() asks about the result screen as well. Pooled sprites stay children of their parent
 * while they pass between the active and free lists, and their tag records whether they have
 * scored. Ground strips are laid by the same piece loop that games can call directly.
 */
#include "game/MiniGameLayer.h"

#include "GameOver.h"
#include "game/AutoplayInput.h"
#include "Sound.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

MiniGameLayer::MiniGameLayer(int subMode_) : BaseGameLayer(subMode_) {}

namespace {
/// What the frames inside a step lose against moving the whole step at one velocity: the sum of the
/// velocity changes of the 60 Hz frames 1 .. f-1 (0 for a single frame).
float framesLag(float acceleration, float frames) { return acceleration / 60 * frames * (frames - 1) * 0.5f; }
} // namespace

// The distance is taken before the velocity changes. Velocity 13, acceleration -50 and a step of
// 1/30 s make two frames: 26 - 0.83 = 25.17, the same as 13 + 12.17, and the velocity ends at
// 11.33.
float MiniGameLayer::moveThenAccelerate(float& velocity, float acceleration, float dt) {
    const float frames = framesIn(dt);
    const float distance = velocity * frames + framesLag(acceleration, frames);
    velocity += acceleration * dt;
    return distance;
}

// Here the final velocity covers every frame and the lag is taken back off: the same numbers give
// 11.33 x 2 + 0.83 = 23.5, which is 12.17 + 11.33.
float MiniGameLayer::accelerateThenMove(float& velocity, float acceleration, float dt) {
    const float frames = framesIn(dt);
    velocity += acceleration * dt;
    return velocity * frames - framesLag(acceleration, frames);
}

Vec2 MiniGameLayer::anywhere() {
    const Size win = Director::instance().getWinSize();
    return {win.width / 2, win.height / 2};
}

void MiniGameLayer::playPointSound() { Sound::playEffect("sfx_point.mp3"); }

bool MiniGameLayer::layPieces(float length, bool onePast, const PlacePiece& place, const char* owner) {
    float offset = 0;
    bool pastTheEnd = false;
    // For length 100 and pieces of 40, pieces go at 0, 40 and 80; with onePast one more goes at
    // 120, and the flag then ends the loop.
    while (offset < length || (onePast && !pastTheEnd)) {
        pastTheEnd = offset >= length;
        const float pieceLength = place(offset);
        // Without this exit a piece of no length would leave the offset where it is and the loop
        // would not end.
        if (!(pieceLength > 0)) {
            log("%s - a strip piece has no size (missing picture?)", owner);
            return false;
        }
        offset += pieceLength;
    }
    return true;
}

bool MiniGameLayer::init() {
    if (!BaseGameLayer::init()) return false;
    const Size size = getContentSize();
    addChild(LayerColor::create({225, 225, 225, 255}));
    scoreLabel = Label::createWithBMFont("score_font.fnt", "0");
    scoreLabel->setAnchorPoint({0.5f, 1});
    scoreLabel->setPosition(size.width * 0.5f, size.height);
    scoreLabel->setColor({255, 0, 0});
    addChild(scoreLabel, 2);
    return true;
}

void MiniGameLayer::reload() {
    BaseGameLayer::reload();
    gameState = kReady;
    if (readyHint_) readyHint_->setVisible(true);
}

void MiniGameLayer::startIfReady() {
    if (gameState != kReady) return;
    // Set before startPlaying() runs, so that hook already sees the playing state and a second
    // call returns at the check above.
    gameState = kPlaying;
    if (readyHint_) readyHint_->setVisible(false);
    startPlaying();
}

EventListenerTouchOneByOne* MiniGameLayer::addTouchListener() {
    auto* listener = EventListenerTouchOneByOne::create();
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

void MiniGameLayer::showScore(int value) {
    score = value;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    scoreLabel->setString(text);
}

void MiniGameLayer::scorePassed(Sprite* sprite) {
    sprite->setTag(kPassedTag);
    showScore(score + 1);
}

void MiniGameLayer::showResult(const ResultBackground& background, int finalScore) {
    if (hasResultScreen()) return;
    pause();
    // The shared screen, raised above the pieces of the stage (the ground lies at z-order 3).
    if (GameOver* screen = presentResult(background, finalScore)) reorderChild(screen, 4);
}

// Bots --------------------------------------------------------------------------------------------------------

void MiniGameLayer::botTap(AutoplayInput& input, int finger, Vec2 point) {
    // A finger still down drops the new tap, which is why the last turn's taps must be lifted
    // first. The range matches the ten stored points.
    if (finger < 0 || finger >= 10 || input.isDown(finger)) return;
    input.press(finger, point);
    botTapsDown_ |= 1u << finger;
    botTapPoints_[finger] = point;
}

void MiniGameLayer::liftBotTaps(AutoplayInput& input) {
    for (int finger = 0; finger < 10; ++finger)
        if (botTapsDown_ & (1u << finger)) input.release(finger, botTapPoints_[finger]);
    botTapsDown_ = 0;
}

// Held fingers are not recorded in the tap mask, so liftBotTaps() leaves them down.
void MiniGameLayer::botHold(AutoplayInput& input, int finger, Vec2 point, bool hold) {
    if (hold && !input.isDown(finger)) input.press(finger, point);
    if (!hold && input.isDown(finger)) input.release(finger, point);
}

bool MiniGameLayer::botMayAct() { return (gameState == kReady || gameState == kPlaying) && !hasResultScreen(); }

// Ground ------------------------------------------------------------------------------------------------------

bool GroundStrip::lay(Node* parent, const char* picture, float width, Vec2 anchor, float y, int z, bool onePast,
                      float extraHeight) {
    return MiniGameLayer::layPieces(width, onePast, [&](float x) {
        Sprite* piece = Sprite::create(picture);
        if (extraHeight > 0) {
            const Size own = piece->getContentSize();
            // A picture without size is left as it is, so the zero width returned below makes the
            // laying fail.
            if (own.width > 0) piece->setTextureRect({0, 0, own.width, own.height + extraHeight});
        }
        piece->setAnchorPoint(anchor);
        piece->setPosition(x, y);
        parent->addChild(piece, z);
        pieces_.push_back(piece);
        // Read after the cut, so the strip's height includes extraHeight.
        height_ = piece->getContentSize().height;
        return piece->getContentSize().width;
    }, picture);
}

void GroundStrip::scroll(float distance) {
    if (pieces_.empty()) return;
    for (Sprite* piece : pieces_) piece->setPositionX(piece->getPositionX() - distance);
    Sprite* first = pieces_.front();
    if (first->getPositionX() + first->getContentSize().width > 0) return;
    const Sprite* last = pieces_.back();
    // Placed from the last piece's own right edge, not from the window, so no gap opens whatever
    // the step was. At most one piece wraps per call.
    first->setPositionX(last->getPositionX() + last->getContentSize().width);
    // The list is kept in left-to-right order, because front and back are taken as the strip's two
    // ends.
    pieces_.erase(pieces_.begin());
    pieces_.push_back(first);
}

// Pools -------------------------------------------------------------------------------------------------------

Sprite* MiniGameLayer::takeSprite(SpritePool& pool, Node* parent, const std::function<Sprite*()>& make,
                                  Color3B colour) {
    // Only a new sprite is added to the parent; a reused one is still its child. Position and size
    // are not reset here, so the caller sets them.
    Sprite* sprite = pool.take(
        [&] {
            Sprite* fresh = make();
            parent->addChild(fresh);
            return fresh;
        },
        [](Sprite* reused) { reused->setVisible(true); });
    sprite->setColor(colour);
    sprite->setTag(0);
    return sprite;
}

void MiniGameLayer::recycleOldest(SpritePool& pool) {
    Sprite* sprite = pool.oldest();
    if (!sprite) return;
    sprite->stopAllActions(); // first: a blink that stops puts back the visibility it found
    sprite->setVisible(false);
    pool.giveBack(sprite);
}

// Oldest first, each to the front of the free list: active A, B, C becomes free C, B, A, so C is
// taken next.
void MiniGameLayer::recycleAll(SpritePool& pool) {
    while (pool.oldest()) recycleOldest(pool);
}

// Free sprites are hidden but keep their last place, so only the active list is tested.
bool MiniGameLayer::hitsAny(const Rect& box, const SpritePool& pool) {
    for (const Sprite* sprite : pool.active)
        if (box.intersectsRect(sprite->getBoundingBox())) return true;
    return false;
}

// With five active sprites and stride 2 it looks at 0, 2 and 4, and answers 5 if all have passed,
// so check the result before indexing. The stride must be at least 1.
size_t MiniGameLayer::oldestUnpassed(const SpritePool& pool, size_t stride) {
    for (size_t i = 0; i < pool.active.size(); i += stride)
        if (pool.active[i]->getTag() != kPassedTag) return i;
    return pool.active.size();
}
