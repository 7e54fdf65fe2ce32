#pragma once
// A sprite that acts as a push (type 0: activates on release), toggle (type 1: each release flips it) or
// auto-repeat button (type 2: activates on press and every interval while held, deactivates on release),
// with normal, selected and disabled pictures and a rectangular or circular hit area. Reports go to a
// callback and to a ButtonDelegate (not owned). Its touch listener is unregistered when it leaves the scene.
#include <functional>
#include <string>

#include "input/EventListener.h"
#include "render/SpriteFrame.h"
#include "scene/Sprite.h"
#include "ui/ButtonDelegate.h"

namespace eng {
class Touch;
}

class Button : public eng::Sprite {
public:
    enum Type { kPress = 0, kToggle = 1, kAutoRepeat = 2 };
    using Callback = std::function<void(Button*)>;

    /// An empty button; touches are enabled (it claims none until it has a hit area).
    static Button* create();
    /// Pictures from image files (each may be null).
    static Button* create(const char* normal, const char* selected, const char* disabled);
    static Button* createWithTextures(eng::Texture* normal, eng::Texture* selected, eng::Texture* disabled);
    static Button* createWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled);
    static Button* createWithSpriteFrames(eng::SpriteFrame* normal, eng::SpriteFrame* selected,
                                          eng::SpriteFrame* disabled);
    ~Button() override;

    bool init() override;
    virtual bool init(const char* normal, const char* selected, const char* disabled);
    virtual bool initWithTextures(eng::Texture* normal, eng::Texture* selected, eng::Texture* disabled);
    virtual bool initWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled);
    /// Shows the normal frame, keeps all three, takes the content size as touch rectangle, enables touches.
    virtual bool initWithSpriteFrames(eng::SpriteFrame* normal, eng::SpriteFrame* selected,
                                      eng::SpriteFrame* disabled);
    /// Called on every activation.
    virtual void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual ButtonDelegate* getDelegate() const { return delegate_; }
    virtual void setDelegate(ButtonDelegate* delegate) { delegate_ = delegate; }
    virtual bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setTouchEnabled(bool enabled);
    virtual int getTouchPriority() const { return touchPriority_; }
    /// 0 = scene-graph order; any other value a fixed priority (takes effect when touches are next enabled).
    virtual void setTouchPriority(int priority) { touchPriority_ = priority; }
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    virtual int getButtonType() const { return type_; }
    virtual void setButtonType(int type) { type_ = type; }
    virtual bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    /// The activated state of a toggle button; false for the other types.
    virtual bool isActivated() const { return type_ == kToggle && activated_; }
    virtual void setActivated(bool activated) { activated_ = activated; }
    virtual float getActivatedInterval() const { return interval_; }
    /// Seconds between repeats of an auto-repeat button.
    virtual void setActivatedInterval(float seconds) { interval_ = seconds; }
    virtual eng::Rect getTouchRect() const { return touchRect_; }
    /// The hit area in the button's own coordinates; clears the radius.
    virtual void setTouchRect(const eng::Rect& rect);
    virtual float getTouchRadius() const { return touchRadius_; }
    /// A circular hit area around the content's centre; empties the rectangle.
    virtual void setTouchRadius(float radius);
    virtual void setNormalFrame(eng::SpriteFrame* frame);
    virtual void setSelectedFrame(eng::SpriteFrame* frame);
    virtual void setDisabledFrame(eng::SpriteFrame* frame);
    virtual void activated();
    /// The repeat tick of an auto-repeat button.
    virtual void activated(float);
    virtual void deactivated();
    virtual bool onTouchBegan(eng::Touch* touch);
    virtual void onTouchMoved(eng::Touch* touch);
    virtual void onTouchEnded(eng::Touch* touch);
    virtual void onTouchCancelled(eng::Touch* touch);
    virtual bool isTouchInside(eng::Touch* touch) const;
    /// Also cuts the normal frame to `rect` and, without a radius, makes the touch rectangle that size.
    void setTextureRect(const eng::Rect& rect);

    void onEnter() override;
    void onExit() override;

    eng::SpriteFrame* getNormalFrame() const { return normalFrame_.get(); }
    eng::SpriteFrame* getSelectedFrame() const { return selectedFrame_.get(); }
    eng::SpriteFrame* getDisabledFrame() const { return disabledFrame_.get(); }
    /// The frame on show now.
    eng::SpriteFrame* getShownFrame() const { return shownFrame_; }

    Button() = default;

private:
    void show(eng::SpriteFrame* frame);
    void registerListener();
    void unregisterListener();
    bool hasHitArea() const { return touchRadius_ > 0 || (touchRect_.size.width > 0 && touchRect_.size.height > 0); }
    bool isShownInScene() const;

    int type_ = kPress;
    ButtonDelegate* delegate_ = nullptr; // not owned
    Callback callback_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = false;
    int touchPriority_ = 0;
    bool activated_ = false;
    bool enabled_ = true;
    bool selected_ = false;
    eng::Rect touchRect_;
    float touchRadius_ = 0;
    float interval_ = 0;
    eng::RefPtr<eng::SpriteFrame> normalFrame_;
    eng::RefPtr<eng::SpriteFrame> selectedFrame_;
    eng::RefPtr<eng::SpriteFrame> disabledFrame_;
    eng::SpriteFrame* shownFrame_ = nullptr; // one of the three
    bool listenerRegistered_ = false;
};
