#include "base/Scheduler.h"

#include <algorithm>

namespace eng {

Scheduler::Scheduler() {
    // Room for what one sweep drops, so the first sweeps in play do not grow the lists.
    constexpr size_t kRoom = 16;
    droppedTimers_.reserve(kRoom);
    droppedUpdates_.reserve(kRoom);
    retired_.reserve(kRoom);
    spare_.reserve(kRoom);
    spareTimers_.reserve(kRoom);
}

Scheduler::Entry* Scheduler::find(const void* target) {
    for (auto& e : entries_)
        if (e->target == target && !e->forgotten) return e.get();
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const void* target) const {
    for (const auto& e : entries_)
        if (e->target == target && !e->forgotten) return e.get();
    return nullptr;
}

Scheduler::Entry& Scheduler::findOrAdd(void* target, bool paused) {
    if (Entry* e = find(target)) return *e;
    std::unique_ptr<Entry> e;
    if (spare_.empty()) {
        e = std::make_unique<Entry>();
    } else {
        e = std::move(spare_.back());
        spare_.pop_back();
    }
    e->target = target;
    e->paused = paused;
    entries_.push_back(std::move(e));
    return *entries_.back();
}

void Scheduler::scheduleUpdate(void* target, int priority, SchedulerCallback callback, bool paused) {
    Entry& e = findOrAdd(target, paused);
    e.hasUpdate = true;
    e.updateRemoved = false;
    e.updatePriority = priority;
    e.update = std::move(callback);
    updateOrderDirty_ = true;
}

void Scheduler::unscheduleUpdate(void* target) {
    Entry* e = find(target);
    if (!e || !e->hasUpdate) return;
    e->updateRemoved = true;
    needsSweep_ = true;
    if (!updating_) sweep();
}

void Scheduler::schedule(SchedulerCallback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    Entry& e = findOrAdd(target, paused);
    for (auto& t : e.timers) {
        if (t->key == key && !t->removed) {
            t->interval = interval;
            t->repeat = repeat;
            t->delay = delay;
            t->useDelay = delay > 0;
            return;
        }
    }
    std::unique_ptr<Timer> t;
    if (spareTimers_.empty()) {
        t = std::make_unique<Timer>();
    } else {
        t = std::move(spareTimers_.back());
        spareTimers_.pop_back();
        std::string key = std::move(t->key); // its room is kept for the new key
        *t = Timer{};
        t->key = std::move(key);
    }
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0;
    e.timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& t : e->timers)
        if (t->key == key) t->removed = true;
    needsSweep_ = true;
    if (!updating_) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (Entry* e = find(target)) removeEverything(*e, false);
}

void Scheduler::forgetTarget(void* target) {
    if (Entry* e = find(target)) removeEverything(*e, true);
}

// The sweep may delete the entry: nothing touches it afterwards.
void Scheduler::removeEverything(Entry& e, bool forget) {
    for (auto& t : e.timers) t->removed = true;
    if (e.hasUpdate) e.updateRemoved = true;
    if (forget) e.forgotten = true;
    needsSweep_ = true;
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const Entry* e = find(target);
    if (!e) return false;
    return std::any_of(e->timers.begin(), e->timers.end(),
                       [&](const auto& t) { return t->key == key && !t->removed; });
}

void Scheduler::pauseTarget(void* target) { findOrAdd(target, true).paused = true; }

void Scheduler::resumeTarget(void* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    const Entry* e = find(target);
    return e && e->paused;
}

void Scheduler::runTimer(Timer& t, float dt) {
    t.elapsed += dt;
    t.phase += dt;
    const float due = t.useDelay ? t.delay : t.interval;
    if (t.phase < due) return;
    const float elapsed = t.elapsed;
    // The due moments stay a whole number of intervals apart whatever the frame step, so a 0.05 s timer
    // fires 20 times a second at 90 or 144 Hz too, each call at most a frame late. After a delay the
    // remainder also counts towards the callback's first interval. A long frame (past a second interval)
    // fires a repeating timer once with the whole elapsed time and starts its count afresh.
    t.phase -= due;
    if (!t.useDelay && t.phase >= t.interval) t.phase = 0;
    t.elapsed = t.useDelay ? t.elapsed - t.delay : 0;
    t.useDelay = false;
    ++t.timesExecuted;
    t.callback(elapsed);
    // A finished timer leaves at this frame's sweep: kept in the list it would hold its room, and the next
    // timer of its key would be a new one.
    if (t.repeat != kRepeatForever && t.timesExecuted > t.repeat) {
        t.removed = true;
        needsSweep_ = true;
    }
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    if (updateOrderDirty_) {
        sweep();
        updateOrder_.clear();
        for (auto& e : entries_)
            if (e->hasUpdate) updateOrder_.push_back(e.get());
        // Stable by priority, sorted in place: std::stable_sort takes a buffer from the heap.
        for (size_t i = 1; i < updateOrder_.size(); ++i)
            for (size_t j = i; j > 0 && updateOrder_[j]->updatePriority < updateOrder_[j - 1]->updatePriority; --j)
                std::swap(updateOrder_[j], updateOrder_[j - 1]);
        updateOrderDirty_ = false;
    }
    updating_ = true;
    // Removal is deferred to the sweep at the end, so pointers and indices stay valid during callbacks;
    // whatever a callback adds starts next frame.
    const size_t updateCount = updateOrder_.size();
    for (size_t k = 0; k < updateCount; ++k) {
        Entry* e = updateOrder_[k];
        if (e->hasUpdate && !e->updateRemoved && !e->paused && !e->forgotten) e->update(dt);
    }
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount; ++i) {
        Entry* e = entries_[i].get();
        const size_t timerCount = e->timers.size();
        for (size_t j = 0; j < timerCount && !e->paused && !e->forgotten; ++j) {
            Timer* t = e->timers[j].get();
            if (!t->removed) runTimer(*t, dt);
        }
    }
    updating_ = false;
    if (needsSweep_) sweep();
}

// A callback dropped here may hold the last reference to a node, whose destructor calls back in (and asks
// for a sweep): the lists are tidied first and the callbacks dropped after, and a sweep asked for while
// they drop runs once they are gone.
void Scheduler::sweep() {
    if (sweeping_) {
        needsSweep_ = true;
        return;
    }
    sweeping_ = true;
    do {
        needsSweep_ = false;
        tidy();
        dropTidied();
    } while (needsSweep_);
    sweeping_ = false;
}

void Scheduler::tidy() {
    bool changed = false;
    for (auto& e : entries_) {
        for (auto& t : e->timers)
            if (t->removed) droppedTimers_.push_back(std::move(t));
        std::erase(e->timers, nullptr);
        if (e->updateRemoved) {
            e->hasUpdate = false;
            e->updateRemoved = false;
            droppedUpdates_.push_back(std::move(e->update));
            e->update = nullptr;
            changed = true;
        }
    }
    // A paused entry stays even when empty: the pause must hold until resume. Finished entries are kept
    // for reuse (a node leaving the scene pauses itself, which makes one): no allocation per detach.
    size_t before = entries_.size();
    for (auto& e : entries_)
        if (e->forgotten || (!e->hasUpdate && e->timers.empty() && !e->paused)) retired_.push_back(std::move(e));
    std::erase(entries_, nullptr);
    if (changed || before != entries_.size()) updateOrderDirty_ = true;
}

void Scheduler::dropTidied() {
    // Kept for the next schedule(): a timer started again (a clock at each new game) allocates nothing.
    for (auto& t : droppedTimers_) {
        t->callback = nullptr;
        spareTimers_.push_back(std::move(t));
    }
    droppedTimers_.clear();
    droppedUpdates_.clear();
    for (auto& e : retired_) {
        e->timers.clear();
        e->update = nullptr;
        e->target = nullptr;
        e->paused = e->hasUpdate = e->updateRemoved = e->forgotten = false;
        e->updatePriority = 0;
        spare_.push_back(std::move(e));
    }
    retired_.clear();
}

} // namespace eng
