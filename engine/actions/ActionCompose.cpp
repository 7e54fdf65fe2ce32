/*
 * Plays several actions, or one action many times, as a single action on one target. With a finite
 * duration, control goes from step() through the base class to update(t), which turns t back into
 * seconds or runs and gives each child its own progress. A group that contains something endless
 * has no usable t, so frame time is passed on instead. Groups retain their children and, once
 * started, bring them through start, update and stop themselves. Copies and reverses are new
 * groups built from copied or reversed children, or null when one child refuses.
 */
#include "actions/ActionCompose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Assert.h"

namespace eng {

namespace {

/// Copies of `actions` made by `make` (clone or reverse); empty when any of them cannot be made.
template <class Make>
std::vector<FiniteTimeAction*> transformed(const std::vector<RefPtr<FiniteTimeAction>>& actions, Make make) {
    // The copies are auto-released and held here by plain pointers, so the caller must build its
    // group from them at once. An empty result can only mean failure, because collect() refuses
    // empty lists.
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (const auto& a : actions) {
        FiniteTimeAction* copy = make(*a);
        if (!copy) return {};
        out.push_back(copy);
    }
    return out;
}

/// Retains every action of a group's list; false (logged) for an empty list or a null entry.
bool collect(const std::vector<FiniteTimeAction*>& actions, std::vector<RefPtr<FiniteTimeAction>>& out,
             const char* emptyMessage, const char* nullMessage) {
    // All checks come before the assignment, so a refused list leaves `out` as it was.
    if (!ENG_ASSERT(!actions.empty(), emptyMessage)) return false;
    for (FiniteTimeAction* a : actions)
        if (!ENG_ASSERT(a, nullMessage)) return false;
    out.assign(actions.begin(), actions.end());
    return true;
}

} // namespace

// DelayTime ---------------------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return createInitialised<DelayTime>([&](DelayTime& a) { return a.initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// A wait has no direction, so a reversed sequence keeps its pauses.
DelayTime* DelayTime::reverse() const { return clone(); }

// ActionGroup -------------------------------------------------------------------------------------------------

void ActionGroup::startWithTarget(Node* target) {
    // run_ changes at the start and at the stop of a run. Code that saved it before calling a
    // child can thus tell that a callback ended or restarted the group, and must then leave the
    // progress fields alone.
    ++run_;
    ActionInterval::startWithTarget(target);
}

void ActionGroup::stop() {
    ++run_;
    ActionInterval::stop();
}

float ActionGroup::tickEndless(float dt) {
    // ActionInterval::step() would divide by the infinite duration and get t = 0 in every frame,
    // so endless groups count their time here.
    elapsed_ += dt;
    return dt;
}

// Sequence ----------------------------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createInitialised<Sequence>([&](Sequence& s) { return s.initWithActions(actions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    if (!collect(actions, actions_, "Sequence::initWithActions() - a sequence needs at least one action",
                 "Sequence::initWithActions() - null action in the list"))
        return false;
    ends_.resize(actions_.size());
    retime();
    return true;
}

void Sequence::retime() {
    // Durations of 0.3, 0 and 0.5 s give ends 0.3, 0.3 and 0.8. From an endless child on, the ends
    // are infinite, so nothing behind it is reached. duration_ equals the last end exactly, so t =
    // 1 finishes the last child without a rounding gap.
    float total = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        total += actions_[i]->getDuration();
        ends_[i] = total;
    }
    ActionInterval::initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    // No child starts here: advanceTo() starts one when its time comes, so an action that reads
    // the node's values at its start sees what the earlier children left.
    next_ = 0;
    nextStarted_ = false;
    endlessGiven_ = 0;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they ended, later ones
    // have not started.
    if (nextStarted_ && next_ < actions_.size()) actions_[next_]->stop();
    nextStarted_ = false;
    ActionGroup::stop();
}

void Sequence::step(float dt) {
    if (!isEndless()) {
        ActionInterval::step(dt);
        return;
    }
    tickEndless(dt);
    advanceTo(elapsed_);
}

void Sequence::update(float t) {
    // With an infinite duration the product would be infinite, or NaN for t = 0, so only step()
    // drives an endless sequence.
    if (!isEndless()) advanceTo(t * duration_);
}

void Sequence::advanceTo(float time) {
    if (!target_) return;
    const uint32_t run = run_;
    const size_t count = actions_.size();
    // Time running backwards (an overshooting ease): undo the running child and reopen what covers `time`.
    if (next_ > 0 && time < ends_[next_ - 1]) {
        if (nextStarted_ && next_ < count) {
            RefPtr<FiniteTimeAction> child = actions_[next_];
            child->update(0);
            if (!stillRunning(run)) return;
            child->stop();
        }
        // With ends 0.3, 0.3 and 0.8 and the third child running, time 0.25 takes next_ from 2
        // back to 0. The reopened child goes through startWithTarget() again below.
        nextStarted_ = false;
        while (next_ > 0 && time < ends_[next_ - 1]) --next_;
    }
    // Finish every child whose span ends by `time`; instants on the way run here, once.
    while (next_ < count && ends_[next_] <= time) {
        // Held: the child's callback may stop this sequence and drop the last other reference.
        RefPtr<FiniteTimeAction> child = actions_[next_];
        // An instant, or a short action that one long frame jumps over, has not been started
        // before it is finished here.
        if (!nextStarted_) child->startWithTarget(target_);
        nextStarted_ = true;
        child->update(1);
        if (!stillRunning(run)) return;
        child->stop();
        ++next_;
        nextStarted_ = false;
    }
    if (next_ == count) return;
    const float start = childStart(next_);
    if (actions_[next_]->isEndless()) {
        stepEndlessChild(time - start);
        return;
    }
    const float length = ends_[next_] - start;
    if (length <= 0) return; // an instant not reached yet (time before 0)
    RefPtr<FiniteTimeAction> child = actions_[next_];
    if (!nextStarted_) child->startWithTarget(target_);
    nextStarted_ = true;
    // With ends 0.3 and 0.8, time 0.5 is (0.5 - 0.3) / 0.5 = 0.4 of the second child. A time
    // before 0 gives the first child a negative progress.
    child->update((time - start) / length);
}

void Sequence::stepEndlessChild(float local) {
    const uint32_t run = run_;
    RefPtr<FiniteTimeAction> child = actions_[next_];
    if (!nextStarted_) {
        child->startWithTarget(target_);
        nextStarted_ = true;
        endlessGiven_ = 0;
        child->step(0); // its first frame
        if (!stillRunning(run)) return;
    }
    // endlessGiven_ is the part of `local` the child has already had. If 0.3 s come before the
    // child, elapsed 0.35 starts it with step(0) and step(0.05), and elapsed 0.37 then adds
    // step(0.02).
    if (local <= endlessGiven_) return;
    const float dt = local - endlessGiven_;
    endlessGiven_ = local;
    child->step(dt);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies = transformed(actions_, [](const FiniteTimeAction& a) { return a.clone(); });
    return copies.empty() ? nullptr : Sequence::create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> copies =
        transformed(actions_, [](const FiniteTimeAction& a) { return a.reverse(); });
    // Undoing A then B means undoing B first, so the order flips too. One child without a reverse,
    // such as a FadeTo, makes the answer null.
    std::reverse(copies.begin(), copies.end());
    return copies.empty() ? nullptr : Sequence::create(copies);
}

// Spawn -------------------------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createInitialised<Spawn>([&](Spawn& s) { return s.initWithActions(actions); });
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    if (!collect(actions, actions_, "Spawn::initWithActions() - a spawn needs at least one action",
                 "Spawn::initWithActions() - null action in the list"))
        return false;
    finished_.assign(actions_.size(), 0);
    float longest = 0;
    // Children of 0.2, 0.5 and 0 s give 0.5. One endless child makes the maximum infinite and so
    // the whole spawn endless.
    for (const auto& a : actions_) longest = std::max(longest, a->getDuration());
    return ActionInterval::initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), 0);
    // Every child starts before the first advance, so it reads its starting values before a
    // sibling's update changes the node.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Finished children were stopped as they ended. The longest ones are never marked finished, so
    // they get their stop() here.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionGroup::stop();
}

void Spawn::step(float dt) {
    if (!isEndless()) {
        ActionInterval::step(dt);
        return;
    }
    const float added = tickEndless(dt);
    advanceTo(elapsed_, added);
}

void Spawn::update(float t) {
    // The dt matters to endless children alone, and a spawn with a finite duration has none.
    if (!isEndless()) advanceTo(t * duration_, 0);
}

void Spawn::advanceTo(float time, float dt) {
    if (!target_) return;
    const uint32_t run = run_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        RefPtr<FiniteTimeAction> child = actions_[i];
        if (child->isEndless()) {
            child->step(dt); // started with the spawn; its first step is its first frame
            if (!stillRunning(run)) return;
            continue;
        }
        const float length = child->getDuration();
        // The test for length > 0 sends instants to the finishing branch even when the whole spawn
        // has length 0. In an endless spawn duration_ is infinite, so no timed child counts as
        // longest and each ends on its own time.
        const bool longest = length > 0 && length >= duration_;
        if (finished_[i]) {
            // Reopened only when time runs back into its span (an overshooting ease).
            if (time >= length) continue;
            finished_[i] = 0;
            child->startWithTarget(target_);
        }
        if (longest) {
            // The longest child follows the spawn's own time, overshoot included; the spawn's stop ends it.
            child->update(length > 0 ? time / length : 1);
            if (!stillRunning(run)) return;
            continue;
        }
        if (time < length) {
            // At time 0.3, beside a longer child, one of 0.5 s gets 0.6 here, while one of 0.2 s
            // is finished below.
            child->update(time / length);
            if (!stillRunning(run)) return;
            continue;
        }
        // A shorter child ends on its own, so its end effects (a blink's restore, a callback) come on time.
        child->update(1);
        if (!stillRunning(run)) return;
        child->stop();
        finished_[i] = 1;
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies = transformed(actions_, [](const FiniteTimeAction& a) { return a.clone(); });
    return copies.empty() ? nullptr : Spawn::create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> copies =
        transformed(actions_, [](const FiniteTimeAction& a) { return a.reverse(); });
    return copies.empty() ? nullptr : Spawn::create(copies);
}

// Repeat ------------------------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createInitialised<Repeat>([&](Repeat& r) { return r.initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (!ENG_ASSERT(action, "Repeat::initWithAction() - action must not be null")) return false;
    inner_ = action;
    times_ = times;
    // Three runs of 0.2 s last 0.6 s. Zero runs of an endless action give infinity * 0 = NaN,
    // which initWithDuration() turns into 0, so the repeat ends without starting it.
    return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionGroup::stop();
}

void Repeat::step(float dt) {
    if (!isEndless()) {
        ActionInterval::step(dt);
        return;
    }
    if (!target_) return;
    tickEndless(dt);
    // An endless inner action never completes a run, so times_ plays no part. No member is touched
    // after its step(), so no run check follows.
    RefPtr<FiniteTimeAction> inner = inner_;
    if (!innerRunning_) inner->startWithTarget(target_);
    innerRunning_ = true;
    inner->step(dt); // its own first step is its first frame
}

void Repeat::update(float t) {
    if (!target_ || isEndless()) return;
    const uint32_t run = run_;
    // Progress in runs of the inner action: the integer part counts finished runs, the rest carries over.
    const float progress = t * static_cast<float>(times_);
    // With three runs, t = 0.5 gives progress 1.5: one run is finished in the loop and the second
    // is then shown at 0.5. A long frame may finish several runs here.
    RefPtr<FiniteTimeAction> inner = inner_;
    while (completed_ < times_ && progress >= static_cast<float>(completed_ + 1)) {
        if (!innerRunning_) inner->startWithTarget(target_);
        innerRunning_ = true;
        inner->update(1);
        if (!stillRunning(run)) return;
        inner->stop();
        innerRunning_ = false;
        ++completed_;
    }
    // Without this return, t = 1 would start one run too many.
    if (completed_ == times_) return;
    if (!innerRunning_) inner->startWithTarget(target_);
    innerRunning_ = true;
    inner->update(progress - static_cast<float>(completed_));
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = inner_->clone();
    return copy ? Repeat::create(copy, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* copy = inner_->reverse();
    return copy ? Repeat::create(copy, times_) : nullptr;
}

// RepeatForever -----------------------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createInitialised<RepeatForever>([&](RepeatForever& r) { return r.initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!ENG_ASSERT(action, "RepeatForever::initWithAction() - action must not be null")) return false;
    inner_ = action;
    // The infinite duration keeps isDone() false and makes an enclosing group endless as well.
    return ActionInterval::initWithDuration(std::numeric_limits<float>::infinity());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionGroup::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // target_ tells whether the inner action is running, so it must be read before
    // ActionGroup::stop() clears it.
    if (target_) inner_->stop();
    ActionGroup::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const uint32_t run = run_;
    RefPtr<ActionInterval> inner = inner_;
    inner->step(dt);
    if (!stillRunning(run) || !inner->isDone()) return;
    // Both values are read before the restart sets the elapsed time to 0. For a 0.1-s action,
    // elapsed 0.12 carries 0.02 over; elapsed 0.35 carries 0.05, and the whole runs in between are
    // skipped.
    const float length = inner->getDuration();
    const float overshoot = length > 0 ? std::fmod(inner->getElapsed() - length, length) : 0;
    inner->stop();
    inner->startWithTarget(target_);
    // A zero-length action runs once per frame; a longer one starts its next run with this frame's overshoot.
    if (length <= 0) return;
    // The new run shows its beginning before the overshoot moves it on. A callback may stop the
    // group here too, hence the second check.
    inner->step(0);
    if (!stillRunning(run) || overshoot <= 0) return;
    inner->step(overshoot);
}

RepeatForever* RepeatForever::clone() const {
    // The copy gets an inner action of its own, so the two can run at the same time without
    // sharing progress.
    ActionInterval* copy = inner_->clone();
    return copy ? RepeatForever::create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* copy = inner_->reverse();
    return copy ? RepeatForever::create(copy) : nullptr;
}

} // namespace eng
