#pragma once
// Ease wrappers: run an inner interval action over the same duration with remapped time. A game adds its
// own curve by deriving from ActionEase (or EaseRateAction / EasePeriodAction) and overriding update(t).
#include "actions/Action.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    /// Takes the inner action's duration and retains it; false (logged) for a null action.
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    /// Forwards t unchanged; subclasses pass their curve of t instead.
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    RefPtr<ActionInterval> inner_;
};

/// An ease with a rate (the exponent of the polynomial curves).
class EaseRateAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return rate_; }

protected:
    float rate_ = 1;
};

/// An ease with a period (the springs).
class EasePeriodAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return period_; }

protected:
    float period_ = 0.3f;
};

// Each wrapper: `create` gives null (logged) for a null inner action; `reverse` wraps the inner reverse in
// the mirrored curve (null when the inner action has none).

#define ENG_DECLARE_EASE(Name)                                \
    class Name : public ActionEase {                          \
    public:                                                   \
        static Name* create(ActionInterval* action);          \
        void update(float t) override;                        \
        Name* clone() const override;                         \
        ActionEase* reverse() const override;                 \
    };

#define ENG_DECLARE_EASE_RATE(Name)                           \
    class Name : public EaseRateAction {                      \
    public:                                                   \
        static Name* create(ActionInterval* action, float rate); \
        void update(float t) override;                        \
        Name* clone() const override;                         \
        ActionEase* reverse() const override;                 \
    };

#define ENG_DECLARE_EASE_PERIOD(Name, defaultPeriod)          \
    class Name : public EasePeriodAction {                    \
    public:                                                   \
        static Name* create(ActionInterval* action, float period = defaultPeriod); \
        void update(float t) override;                        \
        Name* clone() const override;                         \
        ActionEase* reverse() const override;                 \
    };

ENG_DECLARE_EASE_RATE(EaseIn)
ENG_DECLARE_EASE_RATE(EaseOut)
ENG_DECLARE_EASE_RATE(EaseInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE_PERIOD(EaseElasticIn, 0.3f)
ENG_DECLARE_EASE_PERIOD(EaseElasticOut, 0.3f)
ENG_DECLARE_EASE_PERIOD(EaseElasticInOut, 0.3f)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseBounceInOut)

#undef ENG_DECLARE_EASE
#undef ENG_DECLARE_EASE_RATE
#undef ENG_DECLARE_EASE_PERIOD

} // namespace eng
