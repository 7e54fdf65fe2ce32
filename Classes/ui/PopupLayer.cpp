/*
 * Builds a message panel over a dimming backdrop, animates it in and out, and reports the chosen
 * button to a delegate. initPopup() makes the frame, grows it for the title and then the message,
 * and finally adds the buttons and the touch listener. show() puts the popup on the overlay. A
 * completed press calls the delegate and then dismiss(), which fades out, reports the dismissal
 * and removes the popup. The delegate is not owned: when destroyed, it clears itself from the
 * popups on the overlay.
 */
#include "ui/PopupLayer.h"

#include <climits>

#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/LayoutHelpers.h"
#include "ui/NineSliceSprite.h"

using namespace eng;

namespace {

constexpr const char* kPanelPicture = "white_circle.png";
constexpr const char* kDefaultSystemFont = "DejaVu Sans";
// Panel units: half-size units of a 640-wide layout (the inner node halves, the panel scales by s).
constexpr float kPanelWidth = 540;
constexpr float kButtonHeight = 88;
constexpr float kTextWidth = 440;
constexpr float kTitleTopMargin = 44;
constexpr float kMessageGap = 30;
constexpr float kAnimationTime = 0.25f;
constexpr uint8_t kBackdropOpacity = 128;
constexpr Color3B kRuleColor{200, 200, 200};
constexpr Color3B kPressedTint{232, 232, 232};

// Panel scale: the design width over 320.
float panelScale() { return Director::instance().getWinSize().width / 320; }

// Frame pixels per panel unit once the panel is shown: its text is drawn at that many pixels and scaled back.
float pixelsPerUnit() { return 0.5f * panelScale() * Director::instance().getScaleX(); }

/// A label of the panel, sharp at the frame's pixel size; `width` > 0 wraps it (panel units).
Label* panelLabel(const char* font, float size, float width, TextHAlignment align) {
    // With a 640-wide design and a view scale of 1.5, k is 0.5 * 2 * 1.5 = 1.5: size 36 is drawn
    // at 54 and scaled by 1/1.5 back to 36 units. Anything set on the label itself, such as its
    // dimensions, must therefore be multiplied by k.
    const float k = pixelsPerUnit();
    Label* label = Label::createWithSystemFont("", font, size * k, {width * k, 0}, align);
    label->setScale(1 / k);
    // Lines wrap at the width; a word too long for it is drawn smaller rather than cut.
    if (width > 0) fitLabelInBox(label, {width, 0});
    return label;
}

float scaledHeight(const Node* node) { return node->getContentSize().height * node->getScaleY(); }

} // namespace

PopupDelegate::~PopupDelegate() { PopupLayer::cleanDelegate(this); }

PopupLayer* PopupLayer::create(const char* title, const char* message, PopupDelegate* delegate, const char* button1,
                               const char* button2) {
    auto* popup = new PopupLayer();
    if (!popup->initPopup(title, message, delegate, button1, button2)) {
        popup->release();
        return nullptr;
    }
    // The caller must show or retain the popup before the autorelease pool lets it go.
    popup->autorelease();
    return popup;
}

bool PopupLayer::initPopup(const char* title, const char* message, PopupDelegate* delegate, const char* button1,
                           const char* button2) {
    const Size win = Director::instance().getWinSize();
    if (!initWithColor({0, 0, 0, 0}, win.width, win.height)) return false;
    delegate_ = delegate;
    addFrame();
    // growBody() resizes the background, so a picture that failed to load must stop the setup
    // here.
    if (!background_) return false;
    if (title) layoutTitle(title);
    // An empty message (the quit dialog's) takes no room: no blank band under the title.
    if (message && *message) layoutMessage(message);
    addButtons(button1 ? button1 : "OK", button2);
    if (!button1_) return false;

    EventListenerTouchOneByOne* listener = listenToTouches();
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    return true;
}

void PopupLayer::addFrame() {
    const Size size = getContentSize();
    Node* inner = Node::create();
    inner->setScale(0.5f);
    // A quarter of the size here plus half of the panel's own offset of size / 2 gives the middle:
    // 160 + 0.5 * 320 = 320 on a 640-wide screen. There the panel scale is 2, which cancels the
    // halving, so a panel unit is one design unit.
    inner->setPosition(size.width / 4, size.height / 4);
    addChild(inner);
    panel_ = Node::create();
    panel_->setAnchorPoint({0.5f, 0.5f});
    // Zero width puts x = 0 on the panel's centre line, which the children are laid out around.
    // The height starts as one button row plus an equally high empty body.
    panel_->setContentSize({0, 2 * kButtonHeight});
    panel_->setPosition(size.width / 2, size.height / 2);
    panel_->setCascadeOpacityEnabled(true);
    inner->addChild(panel_);

    titleLabel_ = panelLabel("Arial", 36, kTextWidth, TextHAlignment::Center);
    titleLabel_->setAnchorPoint({0.5f, 1});
    titleLabel_->setColor({0, 0, 0});
    panel_->addChild(titleLabel_, 1);
    messageLabel_ = panelLabel("Helvetica Neue", 30, kTextWidth, TextHAlignment::Left);
    messageLabel_->setAnchorPoint({0.5f, 1});
    messageLabel_->setColor({64, 64, 64});
    panel_->addChild(messageLabel_, 1);

    // In panel units. Once shown, the halving and the panel scale s turn 2 / scale into s frame
    // pixels whatever the view scale: 2 pixels for a 640-wide design.
    const float pixelHigh = 2 / Director::instance().getScaleY();
    addRule({kPanelWidth, pixelHigh}, {0.5f, 0.5f}, {0, kButtonHeight});

    // The body is cut from the upper half of the picture and the buttons from the lower half, so
    // the panel's top and bottom corners come from the matching corners of the picture. Only the
    // one-unit centre of the cut stretches both ways.
    background_ = NineSliceSprite::create(kPanelPicture, {0, 0, 32, 16}, {15, 15, 1, 1});
    if (!background_) return;
    background_->setContentSize({kPanelWidth, kButtonHeight});
    background_->setAnchorPoint({0.5f, 0});
    background_->setPosition(0, kButtonHeight);
    background_->setCascadeOpacityEnabled(true);
    panel_->addChild(background_);
}

void PopupLayer::addRule(Size size, Vec2 anchor, Vec2 position) {
    Sprite* rule = Sprite::create(kPanelPicture, {16, 16, 1, 1});
    rule->setColor(kRuleColor);
    // The cut is one unit square, so the scale is the size of the rule.
    rule->setScale(size.width, size.height);
    rule->setAnchorPoint(anchor);
    rule->setPosition(position);
    panel_->addChild(rule, 1);
}

// Body and panel grow by the same amount, so the button row below keeps its 88. The body's first
// 88 are the two margins of 44: a title 40 high makes it 128, and a message 60 high adds 60 + 30
// for 218, which is 44 + 40 + 30 + 60 + 44. Both labels are placed again on each call, because
// they hang from the top edge, which has just moved.
void PopupLayer::growBody(float height) {
    const Size body = background_->getContentSize();
    background_->setContentSize({body.width, body.height + height});
    const Size panel = panel_->getContentSize();
    panel_->setContentSize({panel.width, panel.height + height});
    // The title's top stays 44 below the panel's top, the message 30 below the title.
    const float titleTop = panel_->getContentSize().height - kTitleTopMargin;
    titleLabel_->setPosition(0, titleTop);
    messageLabel_->setPosition(0, titleTop - scaledHeight(titleLabel_) - kMessageGap);
}

void PopupLayer::layoutTitle(const char* title) {
    titleLabel_->setString(title);
    growBody(scaledHeight(titleLabel_));
}

void PopupLayer::layoutMessage(const char* message) {
    messageLabel_->setString(message);
    const float k = pixelsPerUnit();
    // Height 0 first lets the wrapped text set its own height; the next call fixes that height
    // with 5 panel units to spare. The body is grown only after this, since it needs the final
    // measure.
    messageLabel_->setDimensions(kTextWidth * k, 0);
    messageLabel_->setDimensions(kTextWidth * k, messageLabel_->getContentSize().height + 5 * k);
    growBody(scaledHeight(messageLabel_) + kMessageGap);
}

void PopupLayer::addButtons(const char* button1, const char* button2) {
    if (button2) {
        // Each half keeps the picture's corner on its outer side and stretches the column next to
        // the other button, so the two meet in a straight edge.
        button1_ = NineSliceSprite::create(kPanelPicture, {0, 16, 16, 16}, {15, 0, 1, 1});
        button2_ = NineSliceSprite::create(kPanelPicture, {16, 16, 16, 16}, {0, 0, 1, 1});
        if (!button1_ || !button2_) return;
        button1_->setContentSize({kPanelWidth / 2, kButtonHeight});
        // Both buttons stay at x = 0, the centre line: this one extends to the left of it, the
        // other to the right.
        button1_->setAnchorPoint({1, 0});
        button2_->setContentSize({kPanelWidth / 2, kButtonHeight});
        button2_->setAnchorPoint({0, 0});
        addRule({2 / Director::instance().getScaleX(), kButtonHeight}, {0, 0}, {0, 0});
    } else {
        button1_ = NineSliceSprite::create(kPanelPicture, {0, 16, 32, 16}, {16, 0, 1, 1});
        if (!button1_) return;
        button1_->setContentSize({kPanelWidth, kButtonHeight});
        button1_->setAnchorPoint({0.5f, 0});
    }
    // The tag, 0 here and 1 for the second button, is the index the delegate receives.
    panel_->addChild(button1_, 0, 0);
    addButtonLabel(button1_, button1, {40, 140, 255});
    if (button2_) {
        panel_->addChild(button2_, 0, 1);
        addButtonLabel(button2_, button2, {40, 130, 255});
    }
}

void PopupLayer::addButtonLabel(NineSliceSprite* button, const char* text, Color3B color) {
    Label* label = panelLabel(kDefaultSystemFont, 32, 0, TextHAlignment::Center);
    label->setString(text);
    label->setColor(color);
    label->setAnchorPoint({0.5f, 0.5f});
    const Size size = button->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    // Leaves 25 units free at each side and 5 above and below: 220 by 78 for one of two buttons,
    // 490 by 78 for a single one. The label's scale is already set, which the fit relies on.
    fitLabelInBox(label, {size.width - 50, kButtonHeight - 10});
    button->addChild(label);
}

void PopupLayer::show(int tag) {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) {
        log("PopupLayer::show() - no overlay node");
        return;
    }
    // The overlay now holds the popup, and the tag is what getPopupLayer() finds it by.
    overlay->addChild(this, INT_MAX, tag);
    runAction(FadeTo::create(kAnimationTime, kBackdropOpacity));
    const float s = panelScale();
    // The panel shrinks into place, from 2.5 to 2 on a 640-wide design, while its opacity rises
    // from 64. Its buttons do not react until this has finished.
    panel_->setScale(s * 1.25f);
    panel_->setOpacity(64);
    panel_->runAction(EaseSineOut::create(
        Spawn::create(ScaleTo::create(kAnimationTime, s), FadeIn::create(kAnimationTime))));
}

void PopupLayer::dismiss() {
    // The back key can arrive again while the popup fades out: one dismissal only.
    if (dismissing_) return;
    dismissing_ = true;
    // Also drops the click of a finger still down: when it lifts, no button is pressed any more.
    press(nullptr);
    stopAllActions(); // the show animation may still run
    // The delegate is told before the removal, so the popup it receives is still on the overlay.
    runAction(Sequence::create(FadeTo::create(kAnimationTime, 0), CallFunc::create([this] { afterDismissed(); }),
                               RemoveSelf::create()));
    panel_->stopAllActions();
    panel_->runAction(EaseSineOut::create(
        Spawn::create(ScaleTo::create(kAnimationTime, 0.75f), FadeOut::create(kAnimationTime))));
}

void PopupLayer::afterDismissed() {
    // Read only now, as the delegate may have been destroyed during the fade and cleared itself.
    if (delegate_) delegate_->popupLayerDismissed(this);
}

PopupLayer* PopupLayer::getPopupLayer(int tag) {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) return nullptr;
    auto* popup = dynamic_cast<PopupLayer*>(overlay->getChildByTag(tag));
    // A node of another type under this tag gives null. A popup that is fading out is still
    // returned, since it stays on the overlay until its last action.
    return popup && popup->isVisible() ? popup : nullptr;
}

void PopupLayer::cleanDelegate(PopupDelegate* delegate) {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) return;
    // Without this, the next click or the end of a fade would call a destroyed delegate. It
    // reaches only popups that are on the overlay.
    for (const RefPtr<Node>& child : overlay->getChildren()) {
        auto* popup = dynamic_cast<PopupLayer*>(child.get());
        if (popup && popup->delegate_ == delegate) popup->delegate_ = nullptr;
    }
}

NineSliceSprite* PopupLayer::buttonAt(Touch* touch) const {
    for (NineSliceSprite* button : {button2_, button1_}) {
        if (!button) continue;
        // Measured in the button's own units, so the panel's scale and the halving need no extra
        // handling. The bounds are strict: a point exactly on the edge shared by two buttons hits
        // neither.
        const Vec2 p = button->convertTouchToNodeSpace(touch);
        const Size size = button->getContentSize();
        if (p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height) return button;
    }
    return nullptr;
}

// Keeps at most one button tinted: the old one is restored before the new one is coloured, and
// null just releases.
void PopupLayer::press(NineSliceSprite* button) {
    if (pressedButton_) pressedButton_->setColor(Color3B::WHITE);
    pressedButton_ = button;
    if (pressedButton_) pressedButton_->setColor(kPressedTint);
}

bool PopupLayer::onTouchBegan(Touch* touch) {
    // Not shown, or a newer modal layer on top: the touch belongs to what is above.
    if (!ownsTouch()) return false;
    // Swallowed but inert while the panel animates (showing or dismissing).
    if (panel_->getNumberOfRunningActions() > 0) return true;
    // One finger at a time works the buttons: another one down meanwhile is swallowed and does nothing,
    // so a finger lifted elsewhere never clicks the button a second one slid onto.
    if (pressingTouch_) return true;
    // Remembered even when no button is under the finger, so that it can still slide onto one.
    pressingTouch_ = touch;
    press(buttonAt(touch));
    return true;
}

void PopupLayer::onTouchMoved(Touch* touch) {
    if (touch != pressingTouch_ || panel_->getNumberOfRunningActions() > 0) return;
    // Sliding off a button releases it and sliding onto one presses it, so the click goes to the
    // button under the finger at the end.
    NineSliceSprite* under = buttonAt(touch);
    if (under != pressedButton_) press(under);
}

void PopupLayer::onTouchEnded(Touch* touch) {
    if (touch != pressingTouch_) return;
    // Freed before the early return below, or a finger lifted outside the buttons would block all
    // later presses.
    pressingTouch_ = nullptr;
    if (!pressedButton_) return;
    RefPtr<PopupLayer> keepAlive(this); // the delegate may drop its last reference to the popup
    // Kept aside because press(nullptr) clears pressedButton_, and the tag is still needed.
    NineSliceSprite* button = pressedButton_;
    press(nullptr);
    if (delegate_) delegate_->popupLayerClickedButtonAtIndex(this, button->getTag());
    // If the delegate has already dismissed the popup in its callback, this second call does
    // nothing.
    dismiss();
}
