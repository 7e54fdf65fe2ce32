/*
 * Interpolates a node's scale and rotation from the values read at the start. Unlike the moves,
 * update() writes absolute values computed from that start, so two such actions on the same
 * property overwrite each other and outside changes are lost at the next update. The relative
 * scale reuses the absolute one by computing its end values at the start.
 */
#include "actions/ActionTransform.h"

#include <cmath>

#include "base/Log.h"
#include "scene/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createInitialised<ScaleTo>([&](ScaleTo& a) { return a.initWithDuration(duration, scaleX, scaleY); });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return ActionInterval::initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createInitialised<ScaleBy>([&](ScaleBy& a) {
        // The factors need fields of their own because startWithTarget() overwrites endX_ and
        // endY_ with the resulting scale, while clone() and reverse() need the factors.
        a.factorX_ = scaleX;
        a.factorY_ = scaleY;
        return a.initWithDuration(duration, scaleX, scaleY);
    });
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Relies on the base call having just read startX_ and startY_. A scale of 2 with factor 3
    // ends at 6 and passes 4 halfway.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    if (factorX_ == 0 || factorY_ == 0) {
        log("ScaleBy::reverse() - a scale by 0 cannot be undone");
        return nullptr;
    }
    return ScaleBy::create(duration_, 1 / factorX_, 1 / factorY_);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return createInitialised<RotateTo>([&](RotateTo& a) { return a.initWithDuration(duration, degrees); });
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    endAngle_ = degrees;
    return ActionInterval::initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns, so a node at 730 degrees starts from 10; the sign is kept.
    startAngle_ = std::fmod(target->getRotation(), 360.0f);
    // From 350 to 10 the plain difference is -340, which the wrap turns into 20. The node then
    // ends at 370, the same heading as 10.
    diffAngle_ = endAngle_ - startAngle_;
    // Wrap into [-180, 180] so the turn never goes the long way round.
    diffAngle_ = std::remainder(diffAngle_, 360.0f);
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(startAngle_ + diffAngle_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, endAngle_); }

RotateBy* RotateBy::create(float duration, float degrees) {
    return createInitialised<RotateBy>([&](RotateBy& a) { return a.initWithDuration(duration, degrees); });
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    angle_ = degrees;
    return ActionInterval::initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No wrapping here: an angle of 720 makes two full turns.
    startAngle_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(startAngle_ + angle_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, angle_); }

RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -angle_); }

} // namespace eng
