#pragma once
// Scale and rotation over time, interpolated from the node's values when the action starts.
#include "actions/Action.h"

namespace eng {

/// Scales the target to (sx, sy).
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

/// Multiplies the target's scale by (sx, sy).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    /// Divides by the same factors; null (logged) for a factor of 0.
    ScaleBy* reverse() const override;

protected:
    float factorX_ = 1, factorY_ = 1;
};

/// Turns the target to `degrees` (clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float endAngle_ = 0;
    float startAngle_ = 0;
    float diffAngle_ = 0;
};

/// Turns the target by `degrees` (clockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float angle_ = 0;
    float startAngle_ = 0;
};

} // namespace eng
