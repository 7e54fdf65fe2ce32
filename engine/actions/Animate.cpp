/*
 * Plays a list of sprite frames by mapping action progress to a frame index. The Animation holds
 * the frames and timing, and its total duration becomes the length of the Animate action that runs
 * it. Starting remembers the sprite's texture and rectangle, update() swaps frames, and stop()
 * puts the remembered look back if the Animation asks for it.
 */
#include "actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "base/Assert.h"
#include "scene/Sprite.h"

namespace eng {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    Animation* animation = new Animation();
    if (!animation->init(frames, delayPerFrame, loops)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    for (SpriteFrame* f : frames)
        if (!ENG_ASSERT(f, "Animation::init() - null frame in the list")) return false;
    frames_.assign(frames.begin(), frames.end());
    // A negative delay counts as 0, so the duration cannot be negative.
    delay_ = std::max(delayPerFrame, 0.0f);
    loops_ = loops;
    return true;
}

float Animation::getDuration() const {
    // 4 frames of 0.1 s played twice last 0.8 s; no frames or 0 loops give 0.
    return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
}

Animate* Animate::create(Animation* animation) {
    return createInitialised<Animate>([&](Animate& a) { return a.initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!ENG_ASSERT(animation, "Animate::initWithAnimation() - animation must not be null")) return false;
    animation_ = animation;
    return ActionInterval::initWithDuration(animation->getDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update after a start always sets a frame.
    shownFrame_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        log("Animate::startWithTarget() - target is not a sprite; nothing to animate");
        return;
    }
    originalTexture_ = sprite->getTexture();
    originalRect_ = sprite->getTextureRect();
}

void Animate::stop() {
    // Needs target_, so the restore runs before the base class stops.
    if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && animation_->getRestoreOriginalFrame()) {
        sprite->setTexture(originalTexture_.get());
        sprite->setTextureRect(originalRect_);
    }
    originalTexture_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const int count = static_cast<int>(frames.size());
    // At t = 1 the modulo below would wrap round to frame 0, so the end is handled apart.
    int index = count - 1; // the end of the last loop shows the last frame
    if (t < 1) {
        const float loops = static_cast<float>(std::max(animation_->getLoops(), 1u));
        // Frames shown so far; the slack keeps a frame that is due exactly now from slipping to the next
        // frame through rounding (t is elapsed / duration).
        const float shown = std::max(t, 0.0f) * loops * static_cast<float>(count) + 1e-4f;
        // With 4 frames, 2 loops and t = 0.625, shown is just over 5, and 5 modulo 4 picks index
        // 1, the second frame of the second loop.
        index = static_cast<int>(std::fmod(std::floor(shown), static_cast<float>(count)));
    }
    if (index == shownFrame_) return;
    shownFrame_ = index;
    sprite->setSpriteFrame(frames[static_cast<size_t>(index)].get());
}

// Shares the Animation, so a later change of its restore flag reaches both actions; reverse()
// builds a separate one.
Animate* Animate::clone() const { return Animate::create(animation_.get()); }

Animate* Animate::reverse() const {
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* back = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    if (!back) return nullptr;
    // create() does not take this flag, so it has to be carried over by hand.
    back->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return Animate::create(back);
}

} // namespace eng
