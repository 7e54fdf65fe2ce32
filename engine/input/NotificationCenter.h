#pragma once
// Named notifications: observers register a callback for a name; posting calls them in order of arrival.
// Observers may be added or removed from inside a callback.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace eng {

class NotificationCenter {
public:
    static NotificationCenter& instance();

    /// Calls `callback(object)` for every post of `name` (from `sender` only, when sender is set).
    void addObserver(void* target, std::function<void(Ref*)> callback, const std::string& name,
                     Ref* sender = nullptr);
    void removeObserver(void* target, const std::string& name);
    /// Removes every observer of `target`; returns how many.
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(const void* target, const std::string& name) const;

private:
    struct Observer {
        void* target;
        std::function<void(Ref*)> callback;
        std::string name;
        Ref* sender;
        bool removed = false;
    };
    void sweep();
    std::vector<Observer> observers_;
    std::vector<Observer> pending_;
    int posting_ = 0;
};

} // namespace eng
