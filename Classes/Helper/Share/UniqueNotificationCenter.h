#pragma once
// The game's own observer registry, apart from the engine's notification centre: at most one registration
// per (target, name), and each post reaches one observer only, the newest that matches.
// Targets are not owned: every target removes its registrations before it is destroyed.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

class UniqueNotificationCenter : public eng::Ref {
public:
    static UniqueNotificationCenter* create() { return eng::createAutoreleased<UniqueNotificationCenter>(); }
    bool init() { return true; }

    /// Registers `callback` of `target` for `name`, replacing the target's earlier registration of that name.
    /// `object` is handed to the callback when a post carries none.
    template <class T>
    void addObserver(T* target, void (T::*callback)(eng::Ref*), const char* name, eng::Ref* object) {
        addObserver(target, [target, callback](eng::Ref* o) { (target->*callback)(o); }, name, object);
    }
    void addObserver(eng::Ref* target, std::function<void(eng::Ref*)> callback, const char* name,
                     eng::Ref* object);
    void removeObserver(eng::Ref* target, const char* name);
    void removeAllObservers(eng::Ref* target);
    /// Delivers to at most one record: the newest whose name matches and whose target is `object`, or whose
    /// target is null, or any target when `object` is null.
    void postNotification(const char* name, eng::Ref* object);
    void postNotification(const char* name) { postNotification(name, nullptr); }

    size_t getObserverCount() const { return observers_.size(); }

    UniqueNotificationCenter() { observers_.reserve(3); }

private:
    struct Observer : eng::Ref {
        eng::Ref* target = nullptr; // not owned
        std::function<void(eng::Ref*)> callback;
        std::string name;
        eng::Ref* object = nullptr; // not owned
    };
    std::vector<eng::RefPtr<Observer>> observers_;
};
