/*
 * Remaps the time of an inner interval action: a wrapper takes the inner duration, then passes
 * each fraction t through a curve before handing it to the inner update(). Start and stop are
 * forwarded, so the inner action follows the wrapper's life, but its step() is not called here.
 * The concrete eases are stamped out by two macros, which differ in whether the curve takes a
 * stored parameter. Wrapping one ease in another composes the curves, the outer one applied first.
 */
#include "actions/ActionEase.h"

#include "actions/EaseCurves.h"
#include "base/Assert.h"

namespace eng {

// A null action is refused before inner_ is set. The other methods dereference inner_ without a
// check, so they need this call to have succeeded first.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!ENG_ASSERT(action, "ActionEase::initWithAction() - inner action must not be null")) return false;
    inner_ = action;
    return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The inner action is stopped only while the wrapper has a target, so stopping a wrapper that was
// never started does not reach it.
void ActionEase::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { inner_->update(t); }

// The rate is stored before the base call, so it is already in place when the wrapper becomes
// usable.
bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    rate_ = rate;
    return ActionEase::initWithAction(action);
}

bool EasePeriodAction::initWithAction(ActionInterval* action, float period) {
    period_ = period;
    return ActionEase::initWithAction(action);
}

namespace {

/// Wraps the inner action's reverse in `Mirror`; null when the inner action has no reverse.
template <class Mirror, class... Args>
ActionEase* reversedEase(const ActionInterval& inner, Args... args) {
    // Running backwards needs the mirrored curve as well as the reversed inner action. If an
    // ease-in squares t, it has covered 0.0625 at t = 0.25; its reverse must be at that same point
    // at t = 0.75, having covered 1 - 0.0625 = 0.9375, which is the value the mirror has to give
    // there.
    ActionInterval* back = inner.reverse();
    return back ? Mirror::create(back, args...) : nullptr;
}

} // namespace

// Defines the members of an ease whose curve depends on t alone. clone() copies the inner action
// too, because the inner one holds running state that two wrappers must not share.
#define ENG_DEFINE_EASE(Name, Mirror, curve)                                                                  \
    Name* Name::create(ActionInterval* action) {                                                            \
        return createInitialised<Name>([&](Name& e) { return e.initWithAction(action); });                  \
    }                                                                                                       \
    void Name::update(float t) { inner_->update(curve(t)); }                                                \
    Name* Name::clone() const {                                                                             \
        ActionInterval* copy = inner_->clone();                                                             \
        return copy ? Name::create(copy) : nullptr;                                                         \
    }                                                                                                       \
    ActionEase* Name::reverse() const { return reversedEase<Mirror>(*inner_); }

// Here `param` names the inherited member, rate_ or period_, that feeds the curve and is handed on
// to clones and reverses. create() is static and has no such member yet, so it passes `value` to
// the initialiser.
#define ENG_DEFINE_EASE_PARAM(Name, Mirror, curve, param)                                                     \
    Name* Name::create(ActionInterval* action, float value) {                                               \
        return createInitialised<Name>([&](Name& e) { return e.initWithAction(action, value); });           \
    }                                                                                                       \
    void Name::update(float t) { inner_->update(curve(t, param)); }                                         \
    Name* Name::clone() const {                                                                             \
        ActionInterval* copy = inner_->clone();                                                             \
        return copy ? Name::create(copy, param) : nullptr;                                                  \
    }                                                                                                       \
    ActionEase* Name::reverse() const { return reversedEase<Mirror>(*inner_, param); }

// In and Out name each other as mirror, while an InOut names itself. Reversing twice therefore
// returns to the starting kind: EaseIn with rate 3 gives EaseOut with rate 3, then EaseIn with
// rate 3 again.
ENG_DEFINE_EASE_PARAM(EaseIn, EaseOut, ease::polyIn, rate_)
ENG_DEFINE_EASE_PARAM(EaseOut, EaseIn, ease::polyOut, rate_)
ENG_DEFINE_EASE_PARAM(EaseInOut, EaseInOut, ease::polyInOut, rate_)
ENG_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, ease::exponentialIn)
ENG_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, ease::exponentialOut)
ENG_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, ease::exponentialInOut)
ENG_DEFINE_EASE(EaseSineIn, EaseSineOut, ease::sineIn)
ENG_DEFINE_EASE(EaseSineOut, EaseSineIn, ease::sineOut)
ENG_DEFINE_EASE(EaseSineInOut, EaseSineInOut, ease::sineInOut)
ENG_DEFINE_EASE_PARAM(EaseElasticIn, EaseElasticOut, ease::elasticIn, period_)
ENG_DEFINE_EASE_PARAM(EaseElasticOut, EaseElasticIn, ease::elasticOut, period_)
ENG_DEFINE_EASE_PARAM(EaseElasticInOut, EaseElasticInOut, ease::elasticInOut, period_)
ENG_DEFINE_EASE(EaseBackIn, EaseBackOut, ease::backIn)
ENG_DEFINE_EASE(EaseBackOut, EaseBackIn, ease::backOut)
ENG_DEFINE_EASE(EaseBackInOut, EaseBackInOut, ease::backInOut)
ENG_DEFINE_EASE(EaseBounceIn, EaseBounceOut, ease::bounceIn)
ENG_DEFINE_EASE(EaseBounceOut, EaseBounceIn, ease::bounceOut)
ENG_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, ease::bounceInOut)

#undef ENG_DEFINE_EASE
#undef ENG_DEFINE_EASE_PARAM

} // namespace eng
