/*
 * Routes touch, key and custom events to registered listeners while letting handlers add, remove
 * or pause listeners and dispatch further events. Each dispatch raises a depth counter, collects
 * the eligible listeners of one kind into a sorted scratch list, calls them and lowers the counter
 * again. While the depth is above zero, additions wait in a pending list and removals just clear a
 * flag, so the raw pointers in scratch lists stay valid. The sweep at depth zero applies both.
 * Listeners bound to nodes are ordered by a ranking of the drawn tree, rebuilt when a collection
 * needs it.
 */
#include "input/EventDispatcher.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "base/Assert.h"
#include "base/Director.h"
#include "scene/Scene.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased<EventListenerTouchAllAtOnce>();
}

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = createAutoreleased<EventListenerCustom>();
    listener->name_ = name;
    listener->onEvent = std::move(callback);
    return listener;
}

// Holds the listeners and the working storage of dispatches. The listeners vector is not in
// delivery order, since collect sorts afresh for each dispatch.
struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;
    std::vector<RefPtr<EventListener>> pendingAdds;
    // Grows with each registration and breaks ties, so at equal priority the listener registered
    // earlier is called first.
    unsigned long long arrivalCounter = 0;
    // Counts the dispatches now on the stack, plus one while all-at-once listeners are called. It
    // selects the scratch level and holds back sweep.
    int depth = 0;
    bool needsSweep = false;
    // Reused between dispatches so steady play does not allocate; one list per nesting level.
    std::deque<std::vector<EventListener*>> scratch; // deque: growing keeps outer levels' references valid
    std::deque<std::vector<Touch*>> touchScratch;
    // (node, drawing rank) sorted by node: a reused vector, since a map would allocate per node per touch.
    std::vector<std::pair<const Node*, int>> drawOrder;
    int drawCounter = 0;

    // The returned reference is used while handlers run, so a dispatch must raise depth before
    // asking for it. Asking twice at one level returns the same vector, cleared.
    std::vector<EventListener*>& scratchList() {
        if (scratch.size() <= static_cast<size_t>(depth)) scratch.resize(depth + 1);
        auto& list = scratch[depth];
        list.clear();
        return list;
    }

    // A copy is needed because the dispatch nulls swallowed entries, while event->touches must
    // keep the full set for the clean-up of ended touches.
    std::vector<Touch*>& touchList(const std::vector<Touch*>& from) {
        if (touchScratch.size() <= static_cast<size_t>(depth)) touchScratch.resize(depth + 1);
        auto& list = touchScratch[depth];
        list.assign(from.begin(), from.end());
        return list;
    }

    // For a node P with children A at z -1 and B at z 2, the ranks are A 1, P 2, B 3, so B hears a
    // touch first. The first loop ends at the first child with z of 0 or more, so it counts on
    // children being in z order.
    void rankNode(const Node* node) {
        // Same order as drawing: negative z children, the node, the others. Later means on top.
        const auto& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) rankNode(children[i].get());
        drawOrder.emplace_back(node, ++drawCounter);
        for (; i < children.size(); ++i) rankNode(children[i].get());
    }

    void rankSceneGraph() {
        drawOrder.clear();
        // Ranks start at 1, which leaves 0 free to mean "not in the running tree".
        drawCounter = 0;
        Director& d = Director::instance();
        if (Scene* scene = d.getRunningScene()) rankNode(scene);
        // Ranked after the scene, so the overlay's whole subtree counts as drawn on top of it.
        if (Node* overlay = d.getNotificationNode()) rankNode(overlay);
        // Sorting by node address is what lets rankOf use a binary search.
        std::sort(drawOrder.begin(), drawOrder.end());
    }

    /// The drawing rank of a node in the running tree; 0 for one outside it.
    int rankOf(const Node* node) const {
        auto it = std::lower_bound(drawOrder.begin(), drawOrder.end(), node,
                                   [](const std::pair<const Node*, int>& entry, const Node* n) { return entry.first < n; });
        return it != drawOrder.end() && it->first == node ? it->second : 0;
    }

    static bool isLive(const EventListener* l) { return l->isRegistered() && l->isEnabled() && !l->isPaused(); }

    /// Listeners of `kind` that may hear an event now, in delivery order.
    void collect(EventListener::Kind kind, std::vector<EventListener*>& out) {
        bool needsRanking = false;
        for (auto& l : listeners) {
            if (l->getKind() != kind || !isLive(l.get())) continue;
            if (Node* node = l->getSceneGraphNode()) {
                if (!node->isRunning()) continue;
                needsRanking = true;
            }
            out.push_back(l.get());
        }
        // The tree walk is skipped when no collected listener has a node. The comparator then asks
        // for no rank, because fixed priorities are nonzero, so a drawOrder left from earlier does
        // not matter.
        if (needsRanking) rankSceneGraph();
        auto rank = [this](const EventListener* l) { return rankOf(l->getSceneGraphNode()); };
        std::sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
            // Listeners bound to nodes count as priority 0, so negative fixed priorities run
            // before the scene and positive ones after it. With fixed priorities -1 and 1 and
            // nodes ranked 3 and 7, the order is -1, rank 7, rank 3, 1.
            const int pa = a->getSceneGraphNode() ? 0 : a->getFixedPriority();
            const int pb = b->getSceneGraphNode() ? 0 : b->getFixedPriority();
            if (pa != pb) return pa < pb;
            if (pa == 0 && rank(a) != rank(b)) return rank(a) > rank(b); // topmost node first
            return a->arrival_ < b->arrival_;
        });
        // Nodes outside the running tree do not hear touches.
        if (needsRanking)
            std::erase_if(out, [&](const EventListener* l) { return l->getSceneGraphNode() && rank(l) == 0; });
    }

    // Does nothing inside a dispatch, because the scratch lists still point at listeners that
    // erasing could release. A pending listener that was removed before reaching this point is
    // dropped instead of added.
    void sweep() {
        if (depth > 0) return;
        if (needsSweep) {
            std::erase_if(listeners, [](const RefPtr<EventListener>& l) { return !l->isRegistered(); });
            needsSweep = false;
        }
        if (!pendingAdds.empty()) {
            for (auto& l : pendingAdds)
                if (l->isRegistered()) listeners.push_back(std::move(l));
            pendingAdds.clear();
        }
    }
};

EventDispatcher::~EventDispatcher() { delete impl_; }

// Created on first use. Several removal and pause functions test impl_ beforehand, so they
// allocate nothing when no listener was ever added.
EventDispatcher::Impl& EventDispatcher::impl() {
    if (!impl_) impl_ = new Impl();
    return *impl_;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!ENG_ASSERT(listener && node, "EventDispatcher::addEventListenerWithSceneGraphPriority() - null argument"))
        return;
    if (!ENG_ASSERT(!listener->registered_, "EventDispatcher - listener already registered")) return;
    Impl& d = impl();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A new registration starts unpaused, whatever state an earlier one left behind.
    listener->paused_ = false;
    listener->arrival_ = ++d.arrivalCounter;
    // A listener added from a handler hears neither the current event nor those dispatched from
    // within it; it joins when the outermost dispatch sweeps.
    if (d.depth > 0) {
        d.pendingAdds.emplace_back(listener);
    } else {
        d.listeners.emplace_back(listener);
    }
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!ENG_ASSERT(listener, "EventDispatcher::addEventListenerWithFixedPriority() - null listener")) return;
    // Zero is the priority collect gives to listeners with a node, so a listener without one would
    // be sorted among them with rank 0.
    if (!ENG_ASSERT(fixedPriority != 0, "EventDispatcher - fixed priority 0 is reserved for scene-graph listeners"))
        return;
    if (!ENG_ASSERT(!listener->registered_, "EventDispatcher - listener already registered")) return;
    Impl& d = impl();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    listener->arrival_ = ++d.arrivalCounter;
    if (d.depth > 0) {
        d.pendingAdds.emplace_back(listener);
    } else {
        d.listeners.emplace_back(listener);
    }
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // The fields are written before sweep, which may drop the dispatcher's reference to the
    // listener. During a dispatch the cleared flag alone stops further calls, and the list entry
    // stays until depth 0.
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->removed_ = true;
    Impl& d = impl();
    d.needsSweep = true;
    d.sweep();
}

// Pending listeners are searched too, so one that a handler registers and removes within the same
// dispatch is not added later. The recursion follows the current children, so a subtree must still
// be attached when this is called.
void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node || !impl_) return;
    Impl& d = impl();
    auto removeFrom = [&](std::vector<RefPtr<EventListener>>& list) {
        for (auto& l : list)
            if (l->registered_ && l->node_ == node) {
                l->registered_ = false;
                l->node_ = nullptr;
                d.needsSweep = true;
            }
    };
    removeFrom(d.listeners);
    removeFrom(d.pendingAdds);
    if (recursive)
        for (auto& child : node->getChildren()) removeEventListenersForTarget(child.get(), true);
    d.sweep();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    if (!impl_) return;
    Impl& d = impl();
    auto removeFrom = [&](std::vector<RefPtr<EventListener>>& list) {
        for (auto& l : list) {
            // The list mixes listener classes and static_cast checks nothing, so the kind must be
            // tested before the cast below.
            if (l->getKind() != EventListener::Kind::Custom || !l->registered_) continue;
            if (static_cast<EventListenerCustom*>(l.get())->getEventName() != name) continue;
            l->registered_ = false;
            d.needsSweep = true;
        }
    };
    removeFrom(d.listeners);
    removeFrom(d.pendingAdds);
    d.sweep();
}

void EventDispatcher::removeAllEventListeners() {
    if (!impl_) return;
    Impl& d = impl();
    // Entries are only flagged here, which keeps the vector intact for a dispatch in progress; the
    // sweep at depth 0 erases them.
    for (auto& l : d.listeners) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    for (auto& l : d.pendingAdds) l->registered_ = false;
    d.needsSweep = true;
    d.sweep();
}

// The flag sits on each listener, not on the node, so listeners added to the node later are
// unaffected. Dispatch loops test it again before each call, so a pause from a handler takes
// effect within the same event; a resumed listener that collect left out waits for the next one.
void EventDispatcher::setPausedForTarget(Node* node, bool recursive, bool paused) {
    if (!node || !impl_) return;
    for (auto& list : {&impl_->listeners, &impl_->pendingAdds})
        for (auto& l : *list)
            if (l->node_ == node) l->paused_ = paused;
    if (recursive)
        for (auto& child : node->getChildren()) setPausedForTarget(child.get(), true, paused);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, false);
}

namespace {

// Compares addresses, so a listener follows a touch only while the same Touch object is passed
// from Began through Moved to Ended or Cancelled.
bool claims(const EventListenerTouchOneByOne* l, const Touch* t) {
    return std::find(l->claimedTouches().begin(), l->claimedTouches().end(), t) != l->claimedTouches().end();
}

} // namespace

// Runs two passes. With touches A and B and a swallowing listener that claims A, the one-by-one
// pass nulls A and the all-at-once listeners receive just B.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    if (!enabled_ || !event || event->touches.empty()) return;
    Impl& d = impl();
    ++d.depth;
    std::vector<EventListener*>& oneByOne = d.scratchList();
    d.collect(EventListener::Kind::TouchOneByOne, oneByOne);
    const bool ending = event->phase == EventTouch::Phase::Ended || event->phase == EventTouch::Phase::Cancelled;

    // Touches nobody swallowed go on to the all-at-once listeners; swallowed ones are nulled in place.
    std::vector<Touch*>& remaining = d.touchList(event->touches);
    for (Touch*& touch : remaining) {
        // Stopping applies to a single touch here: the next touch starts again with the first
        // listener.
        event->resetPropagation();
        for (EventListener* base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            // An earlier handler may have removed or paused this listener since collect ran, so
            // both are tested again.
            if (!l->isRegistered() || l->isPaused()) continue;
            event->setCurrentTarget(l->getSceneGraphNode());
            bool handled = false;
            if (event->phase == EventTouch::Phase::Began) {
                // Returning true claims the touch, which is the condition for hearing its later
                // phases. The second isRegistered() test keeps a listener that removed itself
                // inside the handler from claiming.
                if (l->onTouchBegan && l->onTouchBegan(touch, event) && l->isRegistered()) {
                    l->claimed_.push_back(touch);
                    handled = true;
                }
            } else if (claims(l, touch)) {
                handled = true;
                if (event->phase == EventTouch::Phase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, event);
                } else {
                    // The claim is dropped before the handler runs, so code called from it already
                    // finds the touch released.
                    std::erase(l->claimed_, touch);
                    auto& handler = event->phase == EventTouch::Phase::Ended ? l->onTouchEnded : l->onTouchCancelled;
                    if (handler) handler(touch, event);
                }
            }
            // Swallowing needs a claim and works in each phase: the moves and the end of a claimed
            // touch are also withheld from later listeners and from the all-at-once pass.
            if (handled && l->isSwallowTouches()) {
                touch = nullptr;
                break;
            }
            // Unlike swallowing, stopping leaves the touch in remaining, so all-at-once listeners
            // still receive it.
            if (event->isStopped()) break;
        }
    }
    if (ending) {
        // A touch that ends is forgotten everywhere, even by listeners paused meanwhile.
        for (auto& l : d.listeners)
            if (l->getKind() == EventListener::Kind::TouchOneByOne)
                for (Touch* t : event->touches) std::erase(static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_, t);
    }
    std::erase(remaining, nullptr);

    if (!remaining.empty()) {
        // This is the same vector as oneByOne, cleared and refilled, so oneByOne must not be read
        // from here on.
        std::vector<EventListener*>& allAtOnce = d.scratchList();
        ++d.depth;
        d.collect(EventListener::Kind::TouchAllAtOnce, allAtOnce);
        // A stop left over from the first pass would otherwise end this one after its first
        // listener.
        event->resetPropagation();
        for (EventListener* base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!l->isRegistered() || l->isPaused()) continue;
            event->setCurrentTarget(l->getSceneGraphNode());
            switch (event->phase) {
            case EventTouch::Phase::Began: if (l->onTouchesBegan) l->onTouchesBegan(remaining, event); break;
            case EventTouch::Phase::Moved: if (l->onTouchesMoved) l->onTouchesMoved(remaining, event); break;
            case EventTouch::Phase::Ended: if (l->onTouchesEnded) l->onTouchesEnded(remaining, event); break;
            case EventTouch::Phase::Cancelled:
                if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
                break;
            }
            if (event->isStopped()) break;
        }
        --d.depth;
    }
    // Must come before sweep, which returns at once while depth is above 0. In a nested dispatch
    // the outer one still counts, so list changes wait for it.
    --d.depth;
    d.sweep();
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    if (!enabled_ || !event) return;
    Impl& d = impl();
    ++d.depth;
    // Taken after raising depth, so a key event sent from another handler does not overwrite the
    // list the outer dispatch is walking.
    std::vector<EventListener*>& list = d.scratchList();
    d.collect(EventListener::Kind::Keyboard, list);
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!l->isRegistered() || l->isPaused()) continue;
        event->setCurrentTarget(l->getSceneGraphNode());
        auto& handler = event->isPressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(event->keyCode, event);
        if (event->isStopped()) break;
    }
    --d.depth;
    d.sweep();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives in this stack frame, so a listener must not keep the pointer after its
    // callback returns. The user data is passed through as a bare pointer and not freed here.
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    // The type tag alone decides the cast, so it must match the object's real class. Touch and
    // keyboard events return here because their functions manage depth and sweeping themselves.
    switch (event->getType()) {
    case Event::Type::Touch: dispatchTouchEvent(static_cast<EventTouch*>(event)); return;
    case Event::Type::Keyboard: dispatchKeyboardEvent(static_cast<EventKeyboard*>(event)); return;
    case Event::Type::Custom: break;
    }
    auto* custom = static_cast<EventCustom*>(event);
    Impl& d = impl();
    ++d.depth;
    std::vector<EventListener*>& list = d.scratchList();
    d.collect(EventListener::Kind::Custom, list);
    for (EventListener* base : list) {
        auto* l = static_cast<EventListenerCustom*>(base);
        // collect filters by kind and not by name, so listeners for other event names are in the
        // list and are skipped here.
        if (!l->isRegistered() || l->isPaused() || l->getEventName() != custom->getEventName()) continue;
        event->setCurrentTarget(l->getSceneGraphNode());
        if (l->onEvent) l->onEvent(custom);
        if (event->isStopped()) break;
    }
    --d.depth;
    d.sweep();
}

} // namespace eng
