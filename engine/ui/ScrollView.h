#pragma once
// A window of `viewSize` onto a larger container that the finger drags. The container's position is the
// content offset: (0, 0) shows its bottom-left corner; offsets run from getMinContainerOffset() to (0, 0).
#include "input/EventListener.h"
#include "scene/Scene.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };

    /// A view of `viewSize` design units over `container` (a new empty node when null).
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool initWithViewSize(Size viewSize, Node* container);

    Node* getContainer() const { return container_; }
    void setViewSize(Size size);
    Size getViewSize() const { return viewSize_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on) { clipping_ = on; }
    void setTouchEnabled(bool on);
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    /// Moves the container; clamped to the scroll range. Animated moves ease out over 0.15 s.
    void setContentOffset(Vec2 offset, bool animated = false);
    /// Like setContentOffset(offset, true) but over `seconds`.
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const { return {0, 0}; }

    void update(float dt) override;
    void visit(Renderer& renderer, const DrawState& parent) override;

protected:
    /// Called after every change of the offset.
    virtual void onScrolled();
    /// Whether a touch that begins may drag the view: no other touch followed, the view and its parents
    /// shown, the point inside.
    virtual bool acceptsTouch(Touch* touch) const;
    /// The touches this view claimed and still follows (during a began handler: the earlier ones).
    const std::vector<Touch*>& trackedTouches() const { return listener_->claimedTouches(); }
    /// Ends the drag of the touches followed so far (a second finger turns the drag into a pinch).
    void stopDragging() { dragging_ = false; }
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    /// True when the world point lies inside the view.
    bool isInsideView(Vec2 world) const;

private:
    Vec2 clampOffset(Vec2 offset) const;
    void moveContainer(Vec2 offset);
    void startRelocate();

    Node* container_ = nullptr; // a child
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool dragging_ = false;
    bool touchMoved_ = false;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* listener_ = nullptr; // kept by the dispatcher while this view lives
    Vec2 velocity_;        // units per second after a fling
    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
};

} // namespace eng
