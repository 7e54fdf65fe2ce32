#pragma once
// The modal message box: a dimmed backdrop over the whole screen with a white panel holding an optional
// title, an optional message and one or two buttons. It lives on the director's overlay node, is found
// again by its tag, reports the pressed button to its delegate and dismisses itself.
#include "ui/ModalLayer.h"

class NineSliceSprite;
class PopupLayer;

namespace eng {
class Label;
class Touch;
} // namespace eng

/// Receives a popup's reports; not owned by the popup. Destroying a delegate detaches it from every popup.
class PopupDelegate {
public:
    virtual void popupLayerClickedButtonAtIndex(PopupLayer*, int) {}
    virtual void popupLayerDismissed(PopupLayer*) {}
    virtual ~PopupDelegate();
};

class PopupLayer : public ModalLayer {
public:
    /// `title` and `message` may be null (left out; an empty message too); `button1` null means "OK";
    /// `button2` null means one button.
    static PopupLayer* create(const char* title, const char* message, PopupDelegate* delegate, const char* button1,
                                   const char* button2);
    /// Adds the popup to the overlay node under `tag` above everything and runs the show animation;
    /// does nothing without an overlay node.
    void show(int tag);
    /// Runs the dismiss animation, then afterDismissed and the removal. A second call does nothing.
    void dismiss();
    void afterDismissed();

    /// The visible popup with `tag` on the overlay node, or null.
    static PopupLayer* getPopupLayer(int tag);
    /// Every popup on the overlay node whose delegate is `delegate` forgets it.
    static void cleanDelegate(PopupDelegate* delegate);

    PopupDelegate* getDelegate() const { return delegate_; }
    eng::Node* getPanel() const { return panel_; }
    /// The button with `tag` (0 or 1), or null.
    NineSliceSprite* getButton(int tag) const { return tag == 0 ? button1_ : tag == 1 ? button2_ : nullptr; }
    bool isDismissing() const { return dismissing_; }

    PopupLayer() = default;

private:
    bool initPopup(const char* title, const char* message, PopupDelegate* delegate, const char* button1,
                   const char* button2);
    void addFrame();
    void layoutTitle(const char* title);
    void layoutMessage(const char* message);
    void addButtons(const char* button1, const char* button2);
    void addButtonLabel(NineSliceSprite* button, const char* text, eng::Color3B color);
    void addRule(eng::Size size, eng::Vec2 anchor, eng::Vec2 position);
    void growBody(float height);
    NineSliceSprite* buttonAt(eng::Touch* touch) const;
    void press(NineSliceSprite* button);
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    eng::Node* panel_ = nullptr;              // child (of the inner scaling node)
    eng::Label* titleLabel_ = nullptr;        // child of the panel
    eng::Label* messageLabel_ = nullptr;      // child of the panel
    NineSliceSprite* background_ = nullptr;   // child of the panel
    NineSliceSprite* button1_ = nullptr;      // child of the panel, tag 0
    NineSliceSprite* button2_ = nullptr;      // child of the panel, tag 1
    NineSliceSprite* pressedButton_ = nullptr;
    const eng::Touch* pressingTouch_ = nullptr; // the finger working the buttons; compared, never used
    PopupDelegate* delegate_ = nullptr;       // not owned
    bool dismissing_ = false;
};
