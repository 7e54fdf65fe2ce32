/*
 * Runs one to four ball tracks side by side under one score and one game state. The first touch
 * starts the tracks, and touches during play are mapped by height to a track, whose ball then
 * jumps. A half-second tick raises the score while the state is kPlaying. A collision reported by
 * one track stops them all and shows the result; reload then resets the tracks for another game.
 */
#include "game/GameJumping.h"

#include <algorithm>
#include <cmath>

#include "Sound.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/AutoplayInput.h"
#include "game/LineTrack.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr float kLowestTrack = 200; // y of the bottom track with several tracks
} // namespace

GameJumping* GameJumping::create(int subMode) {
    return createAutoreleased<GameJumping>(subMode);
}

GameJumping::GameJumping(int subMode_) : MiniGameLayer(subMode_) {}

// Clamping keeps the track count between one and four: a sub-mode of 7 gives index 3, a negative
// one gives 0.
unsigned GameJumping::lastTrack() const { return static_cast<unsigned>(std::clamp(subMode, 0, 3)); }

bool GameJumping::addTrack(float y) {
    LineTrack* track = LineTrack::create([this](LineTrack* hit) { collisionOccurs(hit); });
    if (!track) return false;
    track->setPosition(0, y);
    addChild(track);
    tracks.push_back(track);
    return true;
}

bool GameJumping::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    helpNode = Node::create();
    addChild(helpNode);
    setReadyHint(helpNode);
    const unsigned n = lastTrack();
    if (n > 0) {
        // On a screen 1200 high with n = 1 this is 1000 / 2 x 0.95 = 475, so the tracks lie at 200
        // and 675 and some room stays free at the top.
        laneHeight = (size.height - kLowestTrack) / static_cast<float>(n + 1) * 0.95f;
        for (unsigned i = 0; i <= n; ++i) {
            const float y = kLowestTrack + static_cast<float>(i) * laneHeight;
            if (!addTrack(y)) return false;
            Sprite* finger = Sprite::create("helpFinger.png");
            finger->setScale(0.6f);
            // getContentSize ignores the scale, hence the extra 0.6.
            finger->setPosition(size.width * 0.5f, y + finger->getContentSize().height * 0.5f * 0.6f + 20);
            helpNode->addChild(finger);
        }
    } else {
        if (!addTrack(size.height * 0.5f)) return false;
        Sprite* finger = Sprite::create("helpFinger.png");
        finger->setPosition(size.width * 0.5f, static_cast<float>(size.height * 0.3));
        helpNode->addChild(finger);
    }

    // Needs the tracks built above, since it resets each of them.
    reload();
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* e) { onTouchesBegan(touches, e); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    // The tick is not tied to the first touch, so the first point may come less than half a second
    // into a game.
    schedule([this](float dt) { updateScore(dt); }, 0.5f, "updateScore");
    return true;
}

void GameJumping::reload() {
    MiniGameLayer::reload();
    over = false;
    showScore(0);
    for (LineTrack* track : tracks) track->reload();
}

std::optional<unsigned> GameJumping::trackIndexAt(float y) const {
    // SINGLE has no bands (its lane height is 0): no index is computed at all.
    const unsigned n = lastTrack();
    if (n == 0 || !(laneHeight > 0)) return std::nullopt;
    // Truncation goes towards zero: with lanes of 237.5, a touch at y = 100 gives -0.42, which
    // becomes band 0 and so the bottom track.
    const float band = std::trunc((y - kLowestTrack) / laneHeight);
    // A band below the lowest counts as a huge unsigned index, limited to the highest track.
    if (band < 0 || band >= static_cast<float>(n)) return n;
    return static_cast<unsigned>(band);
}

void GameJumping::startPlaying() {
    for (LineTrack* track : tracks) track->startRunning();
}

void GameJumping::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    startIfReady();
    if (gameState != kPlaying) return;
    Sound::playTouchEffect(false);
    for (Touch* touch : touches) {
        const std::optional<unsigned> index = trackIndexAt(touch->getLocation().y);
        // The index never exceeds lastTrack(), and init built one track more than that, so it
        // stays within the vector.
        LineTrack* track = tracks[index.value_or(0)];
        // A tap while the ball is in the air is dropped, not kept for the landing.
        if (!track->isJump()) track->jump();
        if (!index) return; // SINGLE: one jump per event, wherever the touches are
    }
}

void GameJumping::updateScore(float) {
    if (gameState == kPlaying) showScore(score + 1);
}

void GameJumping::collisionOccurs(LineTrack*) {
    log("collision occurs");
    if (over) return;
    Sound::playErrorEffect();
    // Whichever track was hit, the others stop too.
    for (LineTrack* track : tracks) track->stopRunning();
    gotoGameOver();
}

void GameJumping::gotoGameOver() {
    over = true;
    gameState = kOver;
    showResult(std::string("JumpBg.png"), score);
}

void GameJumping::autoplayStep(AutoplayInput& input) {
    // Comes before the check, so it also runs in steps where the bot may not act.
    liftBotTaps(input);
    if (!botMayAct()) return;
    const Size size = getContentSize();
    // Aims at the middle of a band so that trackIndexAt finds the same track again: track 1 gives
    // 1.5 lanes above the lowest track, which truncates to 1.
    auto pointFor = [&](size_t track) {
        const float y = laneHeight > 0 ? kLowestTrack + (static_cast<float>(track) + 0.5f) * laneHeight
                                       : tracks[track]->getPositionY();
        return Vec2{size.width * 0.5f, y};
    };
    if (gameState == kReady) {
        botTap(input, 0, pointFor(0));
        return;
    }
    // A jump clears a block that meets the ball's box between about 5 and 26 frames into it: at 5 units
    // a frame, a block 25 to 40 ahead is met in that window.
    constexpr float kLead = 40;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const float ahead = tracks[i]->distanceToNextBlock();
        // The track index doubles as the finger number, so several tracks can be tapped in one
        // step.
        if (!tracks[i]->isJump() && ahead > 25 && ahead <= kLead) botTap(input, static_cast<int>(i), pointFor(i));
    }
}

std::optional<Vec2> GameJumping::oneTouchPoint() {
    if (lastTrack() > 0) return std::nullopt;
    return anywhere();
}
