/*
 * Turns touches on a sprite into selected, activated and deactivated states, swaps the picture to
 * match, and reports through a callback and a delegate. The creation functions reduce file names,
 * textures or frame names to sprite frames and meet in initWithSpriteFrames(). From there a touch
 * listener drives the state: a press selects, sliding out or in changes the selection, and lifting
 * activates or deactivates. The listener holds a plain pointer to the button, so it is removed on
 * exit and on destruction.
 */
#include "ui/Button.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "render/TextureCache.h"

using namespace eng;

namespace {

// Scheduling and unscheduling must use the same key, or the repeat would not stop.
constexpr const char* kRepeatKey = "Button::activated";

Texture* textureFor(const char* file) { return file ? Director::instance().getTextureCache().addImage(file) : nullptr; }

SpriteFrame* frameOf(Texture* texture) {
    return texture ? SpriteFrame::create(texture, {{0, 0}, texture->getContentSize()}) : nullptr;
}

SpriteFrame* frameNamed(const char* name) {
    return name ? Director::instance().getSpriteFrameCache().getSpriteFrameByName(name) : nullptr;
}

// Callers spell out the template arguments to choose between the overloads of init(). A failed
// init releases the sole reference, which frees the button.
template <class... Args>
Button* build(bool (Button::*init)(Args...), Args... args) {
    auto* button = new Button();
    if (!(button->*init)(args...)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

} // namespace

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const char* normal, const char* selected, const char* disabled) {
    return build<const char*, const char*, const char*>(&Button::init, normal, selected, disabled);
}

Button* Button::createWithTextures(Texture* normal, Texture* selected, Texture* disabled) {
    return build<Texture*, Texture*, Texture*>(&Button::initWithTextures, normal, selected, disabled);
}

Button* Button::createWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled) {
    return build<const char*, const char*, const char*>(&Button::initWithSpriteFrameNames, normal, selected, disabled);
}

Button* Button::createWithSpriteFrames(SpriteFrame* normal, SpriteFrame* selected, SpriteFrame* disabled) {
    return build<SpriteFrame*, SpriteFrame*, SpriteFrame*>(&Button::initWithSpriteFrames, normal, selected, disabled);
}

// The listener's handlers capture `this`, so the dispatcher must not keep them after the button is
// gone.
Button::~Button() { unregisterListener(); }

bool Button::init() { return initWithSpriteFrames(nullptr, nullptr, nullptr); }

bool Button::init(const char* normal, const char* selected, const char* disabled) {
    return initWithTextures(textureFor(normal), textureFor(selected), textureFor(disabled));
}

bool Button::initWithTextures(Texture* normal, Texture* selected, Texture* disabled) {
    return initWithSpriteFrames(frameOf(normal), frameOf(selected), frameOf(disabled));
}

bool Button::initWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled) {
    return initWithSpriteFrames(frameNamed(normal), frameNamed(selected), frameNamed(disabled));
}

bool Button::initWithSpriteFrames(SpriteFrame* normal, SpriteFrame* selected, SpriteFrame* disabled) {
    // A null normal frame is allowed: the button starts without a picture and with an empty
    // texture rectangle.
    if (!Sprite::initWithTexture(normal ? normal->getTexture() : nullptr, normal ? normal->getRect() : Rect{}))
        return false;
    setNormalFrame(normal);
    setSelectedFrame(selected);
    setDisabledFrame(disabled);
    // Measured after the frames are set, so the touch area matches the picture on show.
    touchRect_ = {{0, 0}, getContentSize()};
    setTouchEnabled(true);
    return true;
}

// --- Touch registration ------------------------------------------------------------------------------------

void Button::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else {
        unregisterListener();
        // Dropping the listener makes the next enabling build a new one, whereas onExit() keeps it
        // for reuse.
        listener_ = nullptr;
    }
}

void Button::registerListener() {
    // Both setTouchEnabled() and onEnter() may call this, and the flag keeps the listener from
    // being added twice.
    if (listenerRegistered_) return;
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    }
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    // Priority 0 stands for scene-graph order, as the dispatcher reserves it for that; any other
    // value is a fixed priority.
    if (touchPriority_ != 0) {
        dispatcher.addEventListenerWithFixedPriority(listener_, touchPriority_);
    } else {
        dispatcher.addEventListenerWithSceneGraphPriority(listener_, this);
    }
    listenerRegistered_ = true;
}

void Button::unregisterListener() {
    if (!listenerRegistered_) return;
    Director::instance().getEventDispatcher().removeEventListener(listener_);
    listenerRegistered_ = false;
}

// A fixed-priority listener is not tied to the node: it leaves with the button and comes back with it.
void Button::onEnter() {
    Sprite::onEnter();
    if (touchEnabled_) registerListener();
}

void Button::onExit() {
    unregisterListener();
    Sprite::onExit();
}

// --- Looks -------------------------------------------------------------------------------------------------

void Button::show(SpriteFrame* frame) {
    // A state without its own picture keeps the one on show, so the selected and disabled frames
    // are optional.
    if (!frame) return;
    shownFrame_ = frame;
    Sprite::setSpriteFrame(frame);
}

void Button::setNormalFrame(SpriteFrame* frame) {
    normalFrame_ = frame;
    // A frame set while another state is showing is just stored, and appears when the button next
    // enters that state.
    if (enabled_ && !selected_) show(frame);
}

void Button::setSelectedFrame(SpriteFrame* frame) {
    selectedFrame_ = frame;
    if (enabled_ && selected_) show(frame);
}

void Button::setDisabledFrame(SpriteFrame* frame) {
    disabledFrame_ = frame;
    if (!enabled_) show(frame);
}

void Button::setTextureRect(const Rect& rect) {
    Sprite::setTextureRect(rect);
    if (texture_) {
        // Compared before the normal frame is replaced; otherwise `shownFrame_` would go on
        // pointing at the old frame.
        const bool showingNormal = shownFrame_ == normalFrame_.get();
        normalFrame_ = SpriteFrame::create(texture_.get(), rect);
        if (showingNormal) shownFrame_ = normalFrame_.get();
    }
    // A circular touch area survives, but a rectangle given to setTouchRect() is overwritten, so
    // set that afterwards.
    if (touchRadius_ <= 0) touchRect_ = {{0, 0}, rect.size};
}

void Button::setTouchRect(const Rect& rect) {
    touchRect_ = rect;
    // The radius takes precedence in isTouchInside(), so it must be cleared for the rectangle to
    // count.
    touchRadius_ = 0;
}

void Button::setTouchRadius(float radius) {
    touchRadius_ = radius;
    touchRect_ = {};
}

// --- State -------------------------------------------------------------------------------------------------

void Button::setEnabled(bool enabled) {
    // The delegate hears of real changes only, not of repeated calls with the same value.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (disabledFrame_) show(enabled ? normalFrame_.get() : disabledFrame_.get());
    if (delegate_) enabled ? delegate_->ButtonEnalbed(this) : delegate_->ButtonDisabled(this);
}

void Button::setSelected(bool selected) {
    // Recorded even while disabled, but then no picture changes and nobody is told.
    selected_ = selected;
    if (!enabled_) return;
    if (selected) {
        show(selectedFrame_.get());
        if (type_ == kAutoRepeat) {
            // An auto-repeat button fires at once on selection and then every `interval_` seconds
            // until it is unselected.
            activated();
            schedule([this](float dt) { activated(dt); }, interval_, kRepeatKey);
        }
        if (delegate_) delegate_->ButtonSelected(this);
    } else {
        // An activated button keeps its current picture here, and the frame comparison avoids
        // setting the normal one again.
        if (normalFrame_ && !isActivated() && shownFrame_ != normalFrame_.get()) show(normalFrame_.get());
        if (type_ == kAutoRepeat) unschedule(kRepeatKey);
        if (delegate_) delegate_->ButtonUnselected(this);
    }
}

void Button::activated() {
    activated_ = true;
    if (callback_) callback_(this);
    if (delegate_) delegate_->ButtonActivated(this);
}

void Button::activated(float) { activated(); }

// Tells the delegate but not the callback, so a toggle's callback runs when it switches on and not
// when it switches off.
void Button::deactivated() {
    if (!activated_) return;
    activated_ = false;
    if (delegate_) delegate_->ButtonDeactivated(this);
}

// --- Touches -----------------------------------------------------------------------------------------------

bool Button::isShownInScene() const {
    if (!isRunning()) return false;
    // A hidden ancestor hides the button too, so the whole parent chain must be visible for a
    // touch to count.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool Button::isTouchInside(Touch* touch) const {
    const Vec2 p = convertTouchToNodeSpace(touch);
    if (touchRadius_ > 0) {
        const Vec2 centre{contentSize_.width / 2, contentSize_.height / 2};
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // Squared distances avoid a square root. The edge is outside: with radius 50, an offset of
        // (30, 40) gives 2500 < 2500, which is false.
        return dx * dx + dy * dy < touchRadius_ * touchRadius_;
    }
    return touchRect_.containsPoint(p);
}

// Each handler holds the button: a callback may remove it from the scene and drop its last reference.
bool Button::onTouchBegan(Touch* touch) {
    // Returning false leaves the touch to other listeners, so a disabled or hidden button does not
    // swallow it.
    if (!isShownInScene() || !enabled_ || !hasHitArea() || !isTouchInside(touch)) return false;
    RefPtr<Button> self(this);
    setSelected(true);
    return true;
}

void Button::onTouchMoved(Touch* touch) {
    if (!enabled_) return;
    RefPtr<Button> self(this);
    const bool inside = isTouchInside(touch);
    // Acts on crossing the edge only. Sliding back into an auto-repeat button selects it again,
    // which fires at once and restarts the repeat.
    if (selected_ && !inside) setSelected(false);
    else if (!selected_ && inside) setSelected(true);
}

void Button::onTouchEnded(Touch*) {
    // A finger that slid out has already unselected the button, so lifting it there activates
    // nothing.
    if (!selected_) return;
    RefPtr<Button> self(this);
    // A toggle alternates: the first tap activates, the second deactivates. An auto-repeat button
    // was activated by the press, so lifting deactivates it.
    if ((type_ == kToggle || type_ == kAutoRepeat) && activated_) deactivated();
    else activated();
    // Comes after the activation change because setSelected(false) asks isActivated() whether to
    // go back to the normal picture.
    setSelected(false);
}

// An interrupted press must also leave the selected state, so it takes the same path as a lift.
void Button::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }
