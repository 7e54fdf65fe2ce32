#pragma once
// Listeners registered with the EventDispatcher, either bound to a node (scene-graph priority: the node
// drawn on top hears first) or with a fixed integer priority (smaller first; negatives before scene-graph).
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "input/Event.h"

namespace eng {

class Node;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };
    Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Dispatcher bookkeeping.
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    bool removed_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long arrival_ = 0;
};

/// One touch at a time: a began handler that returns true claims the touch; the claimed touch's moved,
/// ended and cancelled events then reach this listener. Swallowing hides claimed touches from later listeners.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    /// Touches this listener claimed and still follows.
    const std::vector<Touch*>& claimedTouches() const { return claimed_; }
    bool init() { return true; }
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

/// Every touch of an event at once (multi-touch).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
    bool init() { return true; }
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

/// Keys; on a phone only the back key arrives.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    bool init() { return true; }
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

/// A named custom event.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return name_; }
    std::function<void(EventCustom*)> onEvent;
    bool init() { return true; }
    EventListenerCustom() : EventListener(Kind::Custom) {}

private:
    std::string name_;
};

} // namespace eng
