/*
 * Keeps one element per target, holding that target's actions and pause flag, and steps them all
 * from update(). Callbacks run by an action may add or remove actions in the middle of that walk,
 * so removal only empties a slot and additions go to the end. sweep() later closes the gaps,
 * recycles elements left without actions and releases their targets. It is held back while
 * current_ is set, that is, while update() is walking the lists.
 */
#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "base/Assert.h"
#include "scene/Node.h"

namespace eng {

// Clearing here, while the members still exist, lets target destructors call back into a working
// manager.
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) {
    for (auto& e : elements_)
        if (e->target.get() == target) return e.get();
    return nullptr;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    for (const auto& e : elements_)
        if (e->target.get() == target) return e.get();
    return nullptr;
}

// `paused` counts only when the target gets a new element; a target that already has one keeps its
// current flag.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!ENG_ASSERT(action && target, "ActionManager::addAction() - action and target must be set")) return;
    Element* e = find(target);
    if (!e) {
        std::unique_ptr<Element> element;
        if (spare_.empty()) {
            element = std::make_unique<Element>();
        } else {
            element = std::move(spare_.back());
            spare_.pop_back();
        }
        element->target = target;
        element->paused = paused;
        e = element.get();
        elements_.push_back(std::move(element));
    }
    bool alreadyRunning = std::any_of(e->actions.begin(), e->actions.end(),
                                      [&](const RefPtr<Action>& a) { return a.get() == action; });
    // The check ignores emptied slots, so an action removed earlier in the same frame can be added
    // again and takes a fresh slot.
    if (!ENG_ASSERT(!alreadyRunning, "ActionManager::addAction() - action already running on this target")) return;
    e->actions.emplace_back(action);
    // Starting comes last, when the action is already listed and retained, so code run by the
    // start can find or remove it.
    action->startWithTarget(target);
}

void ActionManager::removeActionAt(Element& e, size_t index) {
    // Null the slot instead of erasing: update() may be walking this list.
    RefPtr<Action> action = std::move(e.actions[index]);
    e.actions[index] = nullptr;
    // The local reference keeps the action alive through stop(), even if the slot held the last
    // one. An action since started on another target is left running there.
    if (action && action->getOriginalTarget() == e.target.get()) action->stop();
}

void ActionManager::removeAllActions() {
    for (auto& e : elements_)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i]) removeActionAt(*e, i);
    if (!current_) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // The size is read again on each pass, so an action that a stop() appends to this target is
    // removed too.
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i]) removeActionAt(*e, i);
    if (!current_) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : elements_)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (e->actions[i].get() == action) {
                removeActionAt(*e, i);
                if (!current_) sweep();
                // Leaving at once matters: sweep() may have erased the element both loops are
                // standing on.
                return;
            }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeActionAt(*e, i);
            break;
        }
    if (!current_) sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) removeActionAt(*e, i);
    if (!current_) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (const auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    if (!e) return 0;
    // Slots emptied during update() stay until the sweep, so the list size would overcount: three
    // slots with one emptied count as 2.
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                             [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    // Pausing is remembered only while the target has an element; for a target without one this
    // does nothing.
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    // Elements appended during the walk wait for the next frame. Indexing stays valid if the
    // vector grows, and `e` does too, because the elements themselves are heap-allocated.
    const size_t elementCount = elements_.size();
    for (size_t i = 0; i < elementCount; ++i) {
        Element* e = elements_[i].get();
        if (e->paused) continue;
        current_ = e;
        // Taken when this element is reached: actions a callback adds to the current target wait a
        // frame, while those added to an unpaused target further on are stepped in this one.
        const size_t actionCount = e->actions.size();
        for (size_t j = 0; j < actionCount; ++j) {
            // Hold a reference: the action's own callback may remove it (or the target's every action).
            RefPtr<Action> action = e->actions[j];
            if (!action) continue;
            action->step(dt);
            // The slot is compared again because step() may have removed the action, or removed
            // and re-added it in another slot; finishing it here would then stop the new run.
            if (e->actions[j].get() == action.get() && action->isDone()) {
                e->actions[j] = nullptr;
                action->stop();
            }
        }
    }
    current_ = nullptr;
    sweep();
}

void ActionManager::sweep() {
    if (sweeping_) return; // a destructor of a released target called back in; the next sweep tidies up
    sweeping_ = true;
    for (auto& e : elements_) std::erase(e->actions, nullptr);
    // Finished elements go to a spare list for reuse (no allocation per tap). Releasing a target may destroy
    // it, and its destructor calls back into this manager, so targets are released after the list is tidy.
    for (auto& e : elements_) {
        if (!e->actions.empty()) continue;
        // Moved elements leave null entries in elements_, which find() would dereference, so no
        // target may be released until those are erased below.
        releasing_.push_back(std::move(e->target));
        e->paused = false;
        spare_.push_back(std::move(e));
    }
    std::erase(elements_, nullptr);
    // Released one by one with sweeping_ still set, so a destructor that removes other actions
    // cannot start a nested sweep that would change releasing_ under this loop.
    for (auto& target : releasing_) target = nullptr;
    releasing_.clear();
    sweeping_ = false;
}

} // namespace eng
