#pragma once
// Delivers touches, keys and custom events to listeners in priority order. Listeners may be added or
// removed from inside a handler; changes take effect after the current dispatch.
#include <string>
#include <vector>

#include "input/EventListener.h"

namespace eng {

class EventDispatcher {
public:
    ~EventDispatcher();
    /// Registers `listener` (retained) bound to `node`: delivered in drawing order, topmost first, while the
    /// node is running and not paused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers `listener` (retained) with a fixed priority; must not be 0 (that is the scene-graph slot).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Convenience: a custom listener with fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    /// Touch events: one-by-one listeners first for each touch, then all-at-once listeners with the touches
    /// nobody swallowed.
    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchEvent(Event* event);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    struct Impl;
    Impl& impl();
    void setPausedForTarget(Node* node, bool recursive, bool paused);
    Impl* impl_ = nullptr;
    bool enabled_ = true;
};

} // namespace eng
