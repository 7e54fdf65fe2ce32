#pragma once
// Actions built from other actions: waits, sequences, parallel groups and repetitions. The children are
// retained; a callback inside one may stop the whole group or re-run it elsewhere, and the group notices.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "actions/Action.h"

namespace eng {

/// Does nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

/// Base of the groups: counts runs so a child's callback that stops or restarts the group is detected.
/// A group holding an endless child is endless too: it follows elapsed seconds instead of a fraction.
class ActionGroup : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    /// True while the run that began as `run` is still the current one.
    bool stillRunning(uint32_t run) const { return run_ == run && target_; }
    /// Advances the elapsed time of an endless group by one frame (the first frame of a run counts as
    /// every other); answers the time this frame added.
    float tickEndless(float dt);
    uint32_t run_ = 0;
};

/// Runs its actions one after another; instant actions on a boundary run exactly once.
class Sequence : public ActionGroup {
public:
    /// Null (logged) for an empty list or a null action.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create({first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    /// Takes the children's durations again: a kept sequence, not running, whose child was initialised
    /// anew (a move to another place in another time) runs again without being built again.
    void retime();

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    float childStart(size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
    /// Brings the children to `time` seconds into the sequence.
    void advanceTo(float time);
    /// Steps the endless child at `next_` (the last one that can ever run) on to `local` seconds into it.
    void stepEndlessChild(float local);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> ends_; // end time of each child, seconds from the sequence's start
    size_t next_ = 0;          // first child that has not finished
    bool nextStarted_ = false; // whether that child has been started
    float endlessGiven_ = 0;   // seconds already stepped into an endless child
};

/// Runs its actions side by side; lasts as long as the longest.
class Spawn : public ActionGroup {
public:
    /// Null (logged) for an empty list or a null action.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create({first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    /// Brings the children to `time` seconds into the spawn; endless children are stepped by `dt`.
    void advanceTo(float time, float dt);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<uint8_t> finished_; // a finished child is not updated again, so its instants run once
};

/// Runs its action `times` times in a row (0 times: finishes at once, doing nothing). An endless action
/// never ends its first run, so repeating it is running it.
class Repeat : public ActionGroup {
public:
    /// Null (logged) for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool initWithAction(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

/// Runs its action again and again until stopped; never done (endless: its duration is infinite). It may
/// sit inside a Sequence (the children after it never start) or a Spawn.
class RepeatForever : public ActionGroup {
public:
    /// Null (logged) for a null action.
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

} // namespace eng
