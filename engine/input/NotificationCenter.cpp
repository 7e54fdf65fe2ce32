/*
 * Keeps a flat list of observers and, on each post, calls those whose name and sender match.
 * Removal only flags an entry; sweep() later erases the flagged ones and takes in waiting
 * additions, once no post is running. The depth counter posting_ covers nested posts, so
 * observers_ keeps its size and order while callbacks run.
 */
#include "input/NotificationCenter.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* center = new NotificationCenter(); // lives to the end of the process
    return *center;
}

void NotificationCenter::addObserver(void* target, std::function<void(Ref*)> callback, const std::string& name,
                                     Ref* sender) {
    // The sender is not part of the key: a second registration of the same target and name for
    // another sender is ignored.
    if (hasObserver(target, name)) return;
    Observer o{target, std::move(callback), name, sender};
    (posting_ > 0 ? pending_ : observers_).push_back(std::move(o));
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (auto* list : {&observers_, &pending_})
        for (Observer& o : *list)
            if (o.target == target && o.name == name) o.removed = true;
    sweep();
}

int NotificationCenter::removeAllObservers(void* target) {
    int count = 0;
    for (auto* list : {&observers_, &pending_})
        for (Observer& o : *list)
            if (o.target == target && !o.removed) {
                o.removed = true;
                ++count;
            }
    sweep();
    return count;
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    for (const auto* list : {&observers_, &pending_})
        for (const Observer& o : *list)
            if (o.target == target && o.name == name && !o.removed) return true;
    return false;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting_;
    // Indexing, not iterators: observers added meanwhile wait in pending_, so this list does not grow.
    const size_t count = observers_.size();
    for (size_t i = 0; i < count; ++i) {
        Observer& o = observers_[i];
        if (o.removed || o.name != name) continue;
        if (o.sender && o.sender != object) continue;
        auto callback = o.callback; // the callback may remove its own observer
        callback(object);
    }
    --posting_;
    // After a nested post posting_ is still above zero, so sweep() returns at once and the
    // outermost post does the cleaning.
    sweep();
}

void NotificationCenter::sweep() {
    if (posting_ > 0) return;
    std::erase_if(observers_, [](const Observer& o) { return o.removed; });
    // An observer added and removed within the same post is dropped here without ever being
    // called.
    for (Observer& o : pending_)
        if (!o.removed) observers_.push_back(std::move(o));
    pending_.clear();
}

} // namespace eng
