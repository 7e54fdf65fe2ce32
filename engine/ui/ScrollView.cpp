/*
 * Scrolls a container node behind a clipped window by finger, by fling or by a timed move. Touch
 * handlers turn finger steps into an offset and a velocity; on release the view either coasts or
 * eases back into range, and update advances whichever of the two is running. Scrolling goes
 * through moveContainer, whose virtual onScrolled hook lets a subclass react to the new offset. A
 * new touch or a direct setContentOffset stops both kinds of motion.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "render/Renderer.h"

namespace eng {
namespace {
constexpr float kMoveThreshold = 7;       // design units before a touch counts as a drag
constexpr float kDeceleration = 0.95f;    // velocity kept per 1/60 s while coasting
constexpr float kStopSpeed = 5;           // units per second below which coasting ends
constexpr float kBounceDuration = 0.15f;
constexpr float kOverscrollResistance = 0.5f;
} // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    Layer::init();
    setAnchorPoint({0, 0});
    container_ = container ? container : Node::create();
    // With the anchor at the corner, the container's position is its bottom-left corner, which the
    // offset range relies on.
    container_->setAnchorPoint({0, 0});
    container_->setPosition(0, 0);
    addChild(container_);
    setViewSize(viewSize);
    auto* listener = EventListenerTouchOneByOne::create();
    listener_ = listener;
    // The lambdas call the virtual handlers, so a subclass's overrides receive the touches too.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    scheduleUpdate();
    return true;
}

void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

void ScrollView::setTouchEnabled(bool on) { listener_->setEnabled(on); }

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

// A container 300 wide at scale 1 in a view 100 wide gives -200. One smaller than the view gives
// 0, which pins it and keeps the lower bound in clampOffset from exceeding the upper.
Vec2 ScrollView::getMinContainerOffset() const {
    const Size c = container_->getContentSize();
    return {std::min(0.0f, viewSize_.width - c.width * container_->getScaleX()),
            std::min(0.0f, viewSize_.height - c.height * container_->getScaleY())};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 lo = getMinContainerOffset();
    return {std::clamp(offset.x, lo.x, 0.0f), std::clamp(offset.y, lo.y, 0.0f)};
}

void ScrollView::moveContainer(Vec2 offset) {
    container_->setPosition(offset);
    onScrolled();
}

void ScrollView::onScrolled() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    animating_ = false;
    decelerating_ = false;
    moveContainer(clampOffset(offset));
}

// Starts from the current offset, so a move that interrupts another continues without a jump. The
// minimum duration keeps update from dividing by zero.
void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    decelerating_ = false;
    animFrom_ = getContentOffset();
    animTo_ = clampOffset(offset);
    animTime_ = 0;
    animDuration_ = std::max(seconds, 1e-3f);
    animating_ = true;
}

void ScrollView::startRelocate() {
    const Vec2 target = clampOffset(getContentOffset());
    if (!(target == getContentOffset())) setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::update(float dt) {
    if (animating_) {
        animTime_ += dt;
        const float t = std::min(1.0f, animTime_ / animDuration_);
        // Halfway through the time, t = 0.5 gives 0.75 of the distance.
        const float eased = 1 - (1 - t) * (1 - t); // ease out
        moveContainer(animFrom_ + (animTo_ - animFrom_) * eased);
        if (t >= 1) animating_ = false;
        return;
    }
    if (!decelerating_) return;
    // Scaling the exponent by dt makes the decay independent of frame rate: a frame of 1/30 s
    // keeps 0.95 squared, about 0.90.
    const float keep = std::pow(kDeceleration, dt * 60);
    velocity_ = velocity_ * keep;
    Vec2 next = getContentOffset() + velocity_ * dt;
    const Vec2 clamped = clampOffset(next);
    if (!bounceable_) next = clamped;
    if (!(clamped == next)) velocity_ = velocity_ * 0.5f; // coasting past the edge slows hard
    moveContainer(next);
    if (velocity_.length() < kStopSpeed) {
        decelerating_ = false;
        // Coasting may have ended past an edge, so ease back into range.
        startRelocate();
    }
}

bool ScrollView::isInsideView(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

bool ScrollView::acceptsTouch(Touch* touch) const {
    if (!trackedTouches().empty()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return isInsideView(touch->getLocation());
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!acceptsTouch(touch)) return false;
    // A touch freezes the view even in the middle of a bounce; onTouchEnded brings it back into
    // range.
    animating_ = false;
    decelerating_ = false;
    velocity_ = {};
    dragging_ = true;
    touchMoved_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_) return;
    const Vec2 now = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        // The distance counts in both axes, before the direction filter, so a sideways slide in a
        // vertical view also marks the touch as moved.
        if (now.distance(convertToNodeSpace(touch->getStartLocation())) < kMoveThreshold) return;
        touchMoved_ = true;
    }
    Vec2 delta = now - convertToNodeSpace(touch->getPreviousLocation());
    if (direction_ == Direction::Horizontal) delta.y = 0;
    if (direction_ == Direction::Vertical) delta.x = 0;
    Vec2 next = getContentOffset() + delta;
    const Vec2 clamped = clampOffset(next);
    if (!bounceable_) {
        next = clamped;
    } else if (!(clamped == next)) {
        // Halves the whole step whenever it would end out of range: from -4, a delta of 10 leads
        // to 1, not 6.
        next = getContentOffset() + delta * kOverscrollResistance;
    }
    const float dt = Director::instance().getDeltaTime();
    // Uses the full finger step, not the halved one. A zero frame time keeps the previous
    // velocity.
    if (dt > 0) velocity_ = delta * (1.0f / dt);
    moveContainer(next);
}

void ScrollView::onTouchEnded(Touch*) {
    dragging_ = false;
    if (touchMoved_ && velocity_.length() >= kStopSpeed) {
        decelerating_ = true;
    } else {
        startRelocate();
    }
}

void ScrollView::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

void ScrollView::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) return;
    if (!clipping_) {
        Layer::visit(renderer, parent);
        return;
    }
    const AffineTransform world = parent.world * getNodeToParentTransform();
    // The clip rectangle is given in world space, hence the transform; the pop must follow the
    // children's drawing.
    renderer.pushClipRect(world.applyToRect({0, 0, viewSize_.width, viewSize_.height}));
    Layer::visit(renderer, parent);
    renderer.popClipRect();
}

} // namespace eng
