#pragma once
// Opacity, colour and visibility over time, interpolated from the node's values when the action starts.
#include "actions/Action.h"
#include "math/Geometry.h"

namespace eng {

/// Fades the target's opacity to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t toOpacity_ = 255;
    uint8_t fromOpacity_ = 255;
};

/// Fades to full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;
};

/// Fades to full transparency.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;
};

/// Tints the target's colour to `color`.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool initWithDuration(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B to_;
    Color3B from_;
};

/// Adds (dr, dg, db) to the target's colour; channels stay within 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

/// Hides and shows the target `times` times over the duration; its own visibility comes back at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    bool initWithDuration(float duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

protected:
    int times_ = 1;
    bool originalVisible_ = true;
};

} // namespace eng
