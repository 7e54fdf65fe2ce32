#pragma once
// Per-frame updates and timed callbacks, keyed by (target, key); run on the main thread only.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

using SchedulerCallback = std::function<void(float)>;

/// A repeat count that never ends.
inline constexpr unsigned kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    Scheduler();
    /// Calls `callback(dt)` every frame, lower priority first, until unscheduled.
    void scheduleUpdate(void* target, int priority, SchedulerCallback callback, bool paused);
    void unscheduleUpdate(void* target);

    /// Calls `callback(elapsed)` after `delay`, then every `interval` seconds, `repeat` more times
    /// (0 = once, kRepeatForever). An interval of 0 fires every frame. The callback receives the time that
    /// elapsed since its previous call. Rescheduling an existing key only changes its timing.
    void schedule(SchedulerCallback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    /// Drops everything known of a target, its paused state too (the target is being destroyed).
    void forgetTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    /// Advances every timer by dt seconds (times timeScale).
    void update(float dt);

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

private:
    struct Timer {
        std::string key;
        SchedulerCallback callback;
        float interval = 0;
        float delay = 0;
        float elapsed = 0; // since the last call: what the callback gets
        float phase = 0;   // towards the next call, keeping what frames ran past the due moments
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
    };
    struct Entry {
        void* target = nullptr;
        bool paused = false;
        bool hasUpdate = false;
        bool updateRemoved = false;
        int updatePriority = 0;
        SchedulerCallback update;
        bool forgotten = false;
        std::vector<std::unique_ptr<Timer>> timers; // stable addresses: callbacks may schedule more
    };

    Entry* find(const void* target);
    const Entry* find(const void* target) const;
    Entry& findOrAdd(void* target, bool paused);
    void runTimer(Timer& timer, float dt);
    /// Marks every callback of `e` removed (and the entry forgotten when `forget`), then sweeps if it may.
    void removeEverything(Entry& e, bool forget);
    void sweep();
    /// sweep()'s first half: what was removed leaves the lists, into the dropped ones.
    void tidy();
    /// sweep()'s second half: drops what tidy() took out (destructors may call back in).
    void dropTidied();

    std::vector<std::unique_ptr<Entry>> entries_; // in order of first scheduling: runs are deterministic
    std::vector<Entry*> updateOrder_;             // entries with an update, sorted by priority
    std::vector<std::unique_ptr<Timer>> droppedTimers_; // taken out by tidy(), dropped by dropTidied()
    std::vector<SchedulerCallback> droppedUpdates_;
    std::vector<std::unique_ptr<Timer>> spareTimers_;   // dropped, for schedule() to reuse
    std::vector<std::unique_ptr<Entry>> retired_;       // finished entries, to be cleared
    std::vector<std::unique_ptr<Entry>> spare_;         // cleared, for findOrAdd to reuse
    bool updateOrderDirty_ = false;
    bool updating_ = false;
    bool needsSweep_ = false;
    bool sweeping_ = false;
    float timeScale_ = 1.0f;
};

} // namespace eng
