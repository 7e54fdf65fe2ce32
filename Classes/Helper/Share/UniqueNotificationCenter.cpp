/*
 * Registrations sit in one vector in order of arrival, so position stands for age. Adding first
 * drops the target's earlier entry of that name and appends the new one at the back. Posting walks
 * from the back and stops after the first match, so the newest match takes the post.
 */
#include "Helper/Share/UniqueNotificationCenter.h"

#include <algorithm>

#include "base/Log.h"

void UniqueNotificationCenter::addObserver(eng::Ref* target, std::function<void(eng::Ref*)> callback,
                                           const char* name, eng::Ref* object) {
    // Also moves a repeated registration to the back, making it the newest. The name is compared
    // by content and must not be null.
    removeObserver(target, name);
    eng::RefPtr<Observer> record(new Observer());
    record->release(); // the RefPtr holds the only reference
    record->target = target;
    record->callback = std::move(callback);
    record->name = name;
    record->object = object;
    observers_.push_back(std::move(record));
    eng::log("add, m_observers count = %ld", static_cast<long>(observers_.size()));
}

void UniqueNotificationCenter::removeObserver(eng::Ref* target, const char* name) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const eng::RefPtr<Observer>& o) { return o->name == name && o->target == target; });
    if (it != observers_.end()) observers_.erase(it);
}

void UniqueNotificationCenter::removeAllObservers(eng::Ref* target) {
    std::erase_if(observers_, [target](const eng::RefPtr<Observer>& o) { return o->target == target; });
    eng::log("remove, m_observers count = %ld", static_cast<long>(observers_.size()));
}

void UniqueNotificationCenter::postNotification(const char* name, eng::Ref* object) {
    // A snapshot of retained records: the callback may add or remove registrations, its own included.
    const std::vector<eng::RefPtr<Observer>> snapshot = observers_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const Observer& record = **it;
        if (record.name != name) continue;
        // With A posted, a record of target B is skipped, while one of A or of null passes.
        if (record.target != object && record.target && object) continue;
        record.callback(object ? object : record.object);
        return;
    }
}
