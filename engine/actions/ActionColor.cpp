/*
 * Animates the opacity, colour and visibility of a node. The create functions store the wanted
 * change, startWithTarget() reads the node's present state, and update() writes the state for
 * progress t back to the node, so one object can run again from whatever it then finds. The update
 * functions skip a null target_, which stop() leaves behind.
 */
#include "actions/ActionColor.h"

#include <algorithm>
#include <cmath>

#include "scene/Node.h"

namespace eng {

namespace {

/// The channel value `t` of the way from `from` to `to`, rounded and kept in 0..255.
uint8_t mixChannel(float from, float to, float t) {
    // Halves round away from zero: 0 to 255 at t = 0.5 is 127.5 and gives 128. The clamp is needed
    // for eases that push t outside 0..1 and for TintBy sums such as 300.
    return static_cast<uint8_t>(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
}

} // namespace

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createInitialised<FadeTo>([&](FadeTo& a) { return a.initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    toOpacity_ = opacity;
    return ActionInterval::initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(mixChannel(fromOpacity_, toOpacity_, t));
}

// reverse() stays the base's logged null, since the opacity to return to is read only when a run
// starts.
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, toOpacity_); }

FadeIn* FadeIn::create(float duration) {
    return createInitialised<FadeIn>([&](FadeIn& a) { return a.initWithDuration(duration, 255); });
}

FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

// Goes down to 0, not back to the opacity the fade in started from.
ActionInterval* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    return createInitialised<FadeOut>([&](FadeOut& a) { return a.initWithDuration(duration, 0); });
}

FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

ActionInterval* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, Color3B color) {
    return createInitialised<TintTo>([&](TintTo& a) { return a.initWithDuration(duration, color); });
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, {r, g, b}); }

bool TintTo::initWithDuration(float duration, Color3B color) {
    to_ = color;
    return ActionInterval::initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({mixChannel(from_.r, to_.r, t), mixChannel(from_.g, to_.g, t), mixChannel(from_.b, to_.b, t)});
}

TintTo* TintTo::clone() const { return TintTo::create(duration_, to_); }

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createInitialised<TintBy>([&](TintBy& a) { return a.initWithDuration(duration, dr, dg, db); });
}

bool TintBy::initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return ActionInterval::initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is an int and may leave 0..255; the mix is clamped instead, so 200 + 100 stands at
    // 250 for t = 0.5, reaches 255 near t = 0.55 and stays there.
    target_->setColor({mixChannel(from_.r, from_.r + dr_, t), mixChannel(from_.g, from_.g + dg_, t),
                       mixChannel(from_.b, from_.b + db_, t)});
}

TintBy* TintBy::clone() const { return TintBy::create(duration_, dr_, dg_, db_); }

TintBy* TintBy::reverse() const {
    return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                          static_cast<int16_t>(-db_));
}

Blink* Blink::create(float duration, int times) {
    return createInitialised<Blink>([&](Blink& a) { return a.initWithDuration(duration, times); });
}

bool Blink::initWithDuration(float duration, int times) {
    // A negative count becomes 0, which update() tests before dividing by times_.
    times_ = std::max(times, 0);
    return ActionInterval::initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Must come before the base call, which drops target_. It also covers a blink removed halfway.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// With two blinks a slice is 0.5: t = 0.1 hides, 0.3 shows, and 0.6 hides again as 0.1 into the
// second slice. At t = 1 nothing is set; stop() restores the visibility.
void Blink::update(float t) {
    if (!target_ || times_ == 0 || t >= 1) return;
    // Each blink is a slice of the time: hidden for its first half, shown for its second.
    const float slice = 1.0f / static_cast<float>(times_);
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}

Blink* Blink::clone() const { return Blink::create(duration_, times_); }

Blink* Blink::reverse() const { return clone(); }

} // namespace eng
