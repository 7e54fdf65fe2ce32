/*
 * Builds the parent-linked tree that is drawn each frame: transforms and tints are derived on
 * demand, and children live in one list that is sorted lazily. Changes to order only mark that
 * list dirty, and visit() or getChildren() sorts it before use. Entering and leaving the running
 * scene spreads from parent to children, and the running flag decides whether a new child is
 * entered at once and how new actions and callbacks are registered. Actions, timers and input
 * listeners live in the Director's services, keyed by the node's address, so the destructor has to
 * clear what refers to it there.
 */
#include "scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "base/Assert.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"

namespace eng {
namespace {
// One counter serves all nodes, and it is raised before use, so a later insertion or reorder gets
// a larger number than any earlier one.
unsigned long long g_arrivalCounter = 0;
}

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

// Children may outlive this node if something else retains them, so their back pointers are
// cleared first. The scheduler and the dispatcher are then told to drop their entries for this
// address.
Node::~Node() {
    for (auto& child : children_) child->parent_ = nullptr;
    Director& director = Director::instance();
    director.getScheduler().forgetTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
}

// Geometry ----------------------------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    float cosR, sinR;
    // The magnitude test comes first and keeps the cast to int below within range; larger angles
    // take the general path.
    if (std::abs(rotation_) < 1e6f && std::fmod(rotation_, 90.0f) == 0) {
        // Quarter turns are exact, so a turned board stays axis-aligned and snaps to whole pixels.
        static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        // Adding 4 maps negative turns into the table: -90 gives -1, then 3, which selects cosine
        // 0 and sine -1. A turn of 450 gives 5, then 1, the same as 90.
        const int quarter = ((static_cast<int>(rotation_ / 90) % 4) + 4) % 4;
        cosR = kCos[quarter];
        sinR = kSin[quarter];
    } else {
        const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    // Clockwise rotation in a y-up space, then scale, about the anchor.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    const Vec2 anchor = getAnchorPointInPoints();
    // The translation is solved so that the anchor lands exactly on position_. With an anchor of
    // (50, 25) in points, scale 2, no rotation and position (200, 100), it is (200 - 100, 100 -
    // 50) = (100, 50), and the anchor maps back to (200, 100).
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first and the root's last. Nothing is cached, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// Appearance --------------------------------------------------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
    // The product stays in float and is truncated once at the end, so deep trees do not lose a
    // step per level. For example, 200 under a cascading parent of 128 is 100.39, returned as 100.
    float opacity = opacity_;
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->cascadeOpacity_) opacity = opacity * p->opacity_ / 255.0f;
    return static_cast<uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const {
    float r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (!p->cascadeColor_) continue;
        r = r * p->color_.r / 255.0f;
        g = g * p->color_.g / 255.0f;
        b = b * p->color_.b / 255.0f;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// Tree --------------------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int zOrder) {
    if (child) addChild(child, zOrder, child->tag_);
}

// The child must be free of any parent, so moving a node means removing it first. It is linked
// before its callbacks run, which lets onEnter() see its parent, and under a running parent it
// receives both enter callbacks immediately.
void Node::addChild(Node* child, int zOrder, int tag) {
    if (!ENG_ASSERT(child, "Node::addChild() - child must not be null")) return;
    if (!ENG_ASSERT(child->parent_ == nullptr, "Node::addChild() - child already has a parent")) return;
    if (!ENG_ASSERT(child != this, "Node::addChild() - a node cannot be its own child")) return;
    insertChild(child, zOrder, tag);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int zOrder, int tag) {
    children_.emplace_back(child);
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = ++g_arrivalCounter;
    reorderDirty_ = true;
}

// Exit callbacks and cleanup run while the child is still linked, so they can reach their parent.
// With cleanup false, actions and callbacks stay registered, paused by onExit() if the parent was
// running, and the child can be added again later.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index]; // keep it alive through onExit
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // onExit may have reshuffled the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A callback may already have taken the child out of the list, in which case there is nothing
    // left to erase.
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// The size is read again on every pass, so children added by an exit callback are removed too.
// Working from the back avoids shifting the remaining entries.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be destroyed by the time the call
    // returns; nothing here may touch a member afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // This walks the list as it stands, without sorting, so among duplicate tags the winner can
    // depend on whether a pending reorder has been applied.
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!reorderDirty_) return;
    // Every child has its own arrival number, so no two keys tie and std::sort gives the one order there
    // is, without the buffer std::stable_sort takes from the heap on each re-sort.
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    reorderDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::setLocalZOrder(int z) {
    // Going through the parent marks its list dirty. A detached node just stores the value, which
    // addChild(child) later keeps.
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A fresh arrival number puts the child after its siblings of equal z-order, even when zOrder
    // is unchanged.
    child->arrival_ = ++g_arrivalCounter;
    reorderDirty_ = true;
}

// Life in the running scene -----------------------------------------------------------------------------------

namespace {
// Children may be added or removed by the callbacks; walk a snapshot.
template <class F>
void forEachChildSnapshot(const std::vector<RefPtr<Node>>& children, F f) {
    // The copied references also keep each child alive until the walk ends, even if a callback
    // removes it.
    std::vector<RefPtr<Node>> snapshot(children);
    for (auto& child : snapshot) f(child.get());
}
} // namespace

void Node::onEnter() {
    // Set before the walk, because a child added by a callback is not in the snapshot and relies
    // on addChild() seeing a running parent to be entered.
    running_ = true;
    forEachChildSnapshot(getChildren(), [](Node* c) { c->onEnter(); });
    resume();
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSnapshot(getChildren(), [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildSnapshot(getChildren(), [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pause();
    running_ = false;
    forEachChildSnapshot(getChildren(), [](Node* c) { c->onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSnapshot(getChildren(), [](Node* c) { c->cleanup(); });
}

// Actions -----------------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!ENG_ASSERT(action, "Node::runAction() - action must not be null")) return nullptr;
    // The last argument is true while the node is outside the running scene; onEnter() calls
    // resume() for this target later.
    Director::instance().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::instance().getActionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { Director::instance().getActionManager().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) {
    Director::instance().getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::instance().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// Callbacks ---------------------------------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda captures a bare pointer and does not keep the node alive; the destructor's
    // forgetTarget() call covers a node that dies while still scheduled.
    Director::instance().getScheduler().scheduleUpdate(this, priority, [this](float dt) { update(dt); },
                                                       !running_);
}

void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(SchedulerCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0, key);
}

void Node::schedule(SchedulerCallback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::instance().getScheduler().schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(SchedulerCallback callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::instance().getScheduler().unschedule(key, this); }

void Node::unscheduleAllCallbacks() { Director::instance().getScheduler().unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().getScheduler().isScheduled(key, this);
}

void Node::pause() {
    Director& d = Director::instance();
    d.getScheduler().pauseTarget(this);
    d.getActionManager().pauseTarget(this);
    d.getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director& d = Director::instance();
    d.getScheduler().resumeTarget(this);
    d.getActionManager().resumeTarget(this);
    d.getEventDispatcher().resumeEventListenersForTarget(this);
}

// Drawing -----------------------------------------------------------------------------------------------------

DrawState Node::childState(const DrawState& parent, const AffineTransform& world) const {
    DrawState s;
    s.world = world;
    // The product is computed in int, so it cannot overflow: 128 * 200 / 255 gives 100. Without
    // the cascade, children start again from 255, and likewise from white for colour, instead of
    // receiving the parent's value.
    s.opacity = cascadeOpacity_ ? static_cast<uint8_t>(parent.opacity * opacity_ / 255) : 255;
    if (cascadeColor_) {
        s.color = {static_cast<uint8_t>(parent.color.r * color_.r / 255),
                   static_cast<uint8_t>(parent.color.g * color_.g / 255),
                   static_cast<uint8_t>(parent.color.b * color_.b / 255)};
    }
    return s;
}

void Node::visit(Renderer& renderer, const DrawState& parent) {
    // An invisible node hides its whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    sortChildrenIfNeeded();
    const AffineTransform world = parent.world * getNodeToParentTransform();
    // The node's own state carries only what cascaded from above; its own colour and opacity are
    // not multiplied in here, so draw() has to combine them, for instance through
    // DrawState::tint().
    DrawState own = parent;
    own.world = world;
    const DrawState forChildren = childState(parent, world);
    size_t i = 0;
    // Relies on the sorted list: with z-orders -2, -1, 0 and 3 this loop stops at index 2, the
    // node draws itself, and the second loop continues with 0 and 3 on top.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, forChildren);
    draw(renderer, own);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, forChildren);
}

void Node::draw(Renderer&, const DrawState&) {}

// Introspection -----------------------------------------------------------------------------------------------

std::string Node::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into a string and then
    // released with free, which accepts the null returned on failure. In that case the raw name is
    // used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Keeps only what follows the last scope separator, so eng::Node becomes Node.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

} // namespace eng
