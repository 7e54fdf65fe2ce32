/*
 * Shows one loaded ad picture as a modal layer on the director's overlay node and takes it away
 * again. create() refuses a missing picture or overlay, and initLayer() then sizes the picture
 * through fitWidth(), builds the sprites, attaches the layer and starts listening for touches.
 * Touches lead to dismiss(), which reports once, runs a leaving action and ends in removeSelf().
 * The layer and its interstitial point at each other without owning, so whichever goes first has
 * to clear the other's pointer.
 */
#include "Helper/Share/VAdsInterstitialLayer.h"

#include "Helper/Share/VAdsInterstitial.h"
#include "Helper/Share/VAdsInterstitialDelegate.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <climits>

using namespace eng;

namespace {

constexpr const char* kBadgePicture = "ad_validate.png";
constexpr const char* kClosePicture = "ad_close.png";
constexpr Color4B kBackdrop{0, 0, 0, 220};
constexpr float kMargin = 40;
constexpr float kCornerInset = 10;
constexpr float kNaturalGrowth = 1.75f;
constexpr uint8_t kButtonOpacity = 200;
constexpr float kPulseScale = 1.1f;
constexpr float kPulseTime = 0.5f;
constexpr float kSlideInTime = 0.3f;
constexpr float kSlideOutTime = 0.2f;
constexpr float kRemovalDelay = 0.02f;

} // namespace

// Picks the width by the first rule that matches, working in design units. On a 640 x 960 screen
// the limits are 600 x 920: 600 x 800 texels at scale 2 are 300 x 400 units, and 300 * 1.75 = 525
// fits, so rule 2 gives 525.
VAdsInterstitialLayer::Fit VAdsInterstitialLayer::fitWidth(Size texels, float scaleX, Size win) {
    const Size natural{texels.width / scaleX, texels.height / scaleX};
    log("rs = (%.1f, %.1f)", natural.width, natural.height);
    const float maxWidth = win.width - kMargin, maxHeight = win.height - kMargin;
    Fit fit{};
    if (natural.width >= maxWidth) {
        fit = {1, maxWidth};
    } else if (natural.width * kNaturalGrowth <= maxWidth) {
        fit = {2, natural.width * kNaturalGrowth};
    } else if (natural.height * kNaturalGrowth > maxHeight) {
        // Growing 1.75 times would break the height limit, so the height decides unless the width
        // is tighter. With limits of 600 x 920, a 400 x 800 picture gets 920 / 800 * 400 = 460.
        fit = {3, std::min(maxWidth, maxHeight / natural.height * natural.width)};
    } else {
        fit = {4, maxWidth};
    }
    // The rules above look at the width; a picture taller than the frame (64 x 4096) is fitted by its height.
    const float height = fit.width * natural.height / natural.width;
    // The logged rule number stays the one chosen above even when this line replaces its width.
    // For 64 x 4096 at scale 1, rule 2 gives 112, which would be 7168 high, so the width drops to
    // about 14.4.
    if (height > maxHeight) fit.width = maxHeight * natural.width / natural.height;
    log("VAdsInterstitialLayer %d w = %.1f", fit.rule, fit.width);
    return fit;
}

VAdsInterstitialLayer* VAdsInterstitialLayer::create(VAdsInterstitial* interstitial, Texture* picture) {
    if (!picture || !Director::instance().getNotificationNode()) {
        log("VAdsInterstitialLayer::create() - %s", picture ? "no overlay node" : "no picture");
        return nullptr;
    }
    auto* layer = new VAdsInterstitialLayer();
    if (!layer->initLayer(interstitial, picture)) {
        // A failed initLayer() may already have stored the interstitial, in which case the
        // destructor still calls forgetLayer() on it.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool VAdsInterstitialLayer::initLayer(VAdsInterstitial* interstitial, Texture* picture) {
    const Size win = Director::instance().getWinSize();
    if (!initWithColor(kBackdrop, win.width, win.height)) return false;
    interstitial_ = interstitial;

    const Size texels{static_cast<float>(picture->getPixelsWide()), static_cast<float>(picture->getPixelsHigh())};
    const float width = fitWidth(texels, Director::instance().getScaleX(), win).width;
    // s is the scale of one texel per unit; the engine draws textures at its content scale, so the picture
    // itself is scaled to show exactly `width` units.
    const float s = width / texels.width;
    log("VAdsInterstitialLayer 5 scale = %.1f", s);
    const float height = texels.height * s;

    picture_ = Sprite::createWithTexture(picture);
    if (!picture_) return false;
    picture_->setAnchorPoint({0.5f, 0.5f});
    picture_->setPosition(win.width / 2, win.height / 2);
    picture_->setScale(width / picture_->getContentSize().width);
    addChild(picture_);

    badge_ = Sprite::create(kBadgePicture);
    closeButton_ = Sprite::create(kClosePicture);
    if (!badge_ || !closeButton_) return false;
    badge_->setAnchorPoint({1, 0});
    // Anchored by its bottom right corner, the badge sits 10 units inside that corner of the
    // picture. For a picture 525 wide on a 640 screen, x is 320 + 262.5 - 10 = 572.5.
    badge_->setPosition(win.width / 2 + width / 2 - kCornerInset, win.height / 2 - height / 2 + kCornerInset);
    // The badge and the close button keep their own size whatever the picture's shape, so the way out is
    // never shrunk to a speck (4096 x 64) nor blown up.
    badge_->setOpacity(kButtonOpacity);
    badge_->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(ScaleTo::create(kPulseTime, kPulseScale)),
                                                             EaseSineInOut::create(ScaleTo::create(kPulseTime, 1)))));
    addChild(badge_);
    closeButton_->setAnchorPoint({0, 0});
    closeButton_->setPosition(win.width / 2 - width / 2 + kCornerInset, win.height / 2 - height / 2 + kCornerInset);
    closeButton_->setOpacity(kButtonOpacity);
    addChild(closeButton_);

    Node* overlay = Director::instance().getNotificationNode();
    // Attached only after every sprite exists, so a failed build leaves nothing on the overlay.
    // INT_MAX puts the layer above its siblings there.
    overlay->addChild(this, INT_MAX, kVAdsInterstitialLayerTag);

    EventListenerTouchOneByOne* listener = listenToTouches();
    // The callbacks capture a bare pointer to the layer, which is why removeSelf() stops listening
    // before it lets go.
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    return true;
}

VAdsInterstitialLayer::~VAdsInterstitialLayer() {
    // Reached with a pointer only when the layer dies without removeSelf() and the interstitial
    // has not been forgotten.
    if (interstitial_) interstitial_->forgetLayer(this);
}

void VAdsInterstitialLayer::show(bool animated) {
    // Call show() before dismiss(): stopping the actions would also cancel a removal that
    // dismiss() has queued.
    stopAllActions();
    if (!animated) {
        setPosition(0, 0);
        return;
    }
    setPosition(0, -getContentSize().height);
    runAction(EaseSineOut::create(MoveTo::create(kSlideInTime, {0, 0})));
}

bool VAdsInterstitialLayer::hits(const Sprite* sprite, Touch* touch) const {
    // A child's bounding box is in this layer's space, so the touch is converted to the same
    // space. The test therefore stays right while the layer is sliding.
    return sprite->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool VAdsInterstitialLayer::onTouchBegan(Touch* touch) {
    // A dialog raised over the ad (the quit dialog) takes the touches while it is up.
    if (!ownsTouch()) return false;
    // The button lies over the picture and must be tested first, or pressing it would open the ad.
    // It only lights up here and acts when the finger lifts, whereas the picture acts at once.
    if (hits(closeButton_, touch)) {
        closeButton_->setOpacity(255);
    } else if (hits(picture_, touch) && !dismissing_) {
        if (interstitial_) interstitial_->openUrl();
        dismiss(false);
    }
    // A touch on the bare backdrop is claimed too, so it does not reach the screen underneath.
    return true;
}

void VAdsInterstitialLayer::onTouchEnded(Touch* touch) {
    closeButton_->setOpacity(kButtonOpacity);
    // Only the place of release counts: sliding off the button before lifting the finger cancels
    // the press.
    if (hits(closeButton_, touch)) dismiss(true);
}

void VAdsInterstitialLayer::dismiss(bool animated) {
    if (dismissing_) return;
    // Set before the delegate is called, so a delegate that calls dismiss() again returns at once
    // and gets no second report.
    dismissing_ = true;
    if (interstitial_ && interstitial_->getDelegate()) interstitial_->getDelegate()->onInterstitialAdWillDismiss(interstitial_);
    // Ends a slide-in still under way, which would otherwise pull the layer up while the slide-out
    // moves it down.
    stopAllActions();
    FiniteTimeAction* leave = animated
                                  ? static_cast<FiniteTimeAction*>(EaseSineIn::create(
                                        MoveTo::create(kSlideOutTime, {0, -getContentSize().height})))
                                  : DelayTime::create(kRemovalDelay);
    runAction(Sequence::create(leave, CallFunc::create([this] { removeSelf(); })));
}

void VAdsInterstitialLayer::removeSelf() {
    // No touch is claimed once the layer is gone, even while something still holds it.
    stopListening();
    // The interstitial is told while the pointer is still valid; clearing it afterwards keeps the
    // destructor from reporting a second time.
    if (interstitial_) interstitial_->layerRemoved(this);
    interstitial_ = nullptr;
    // Leaving the parent may drop the last reference, so this one keeps the layer alive until the
    // function returns.
    RefPtr<VAdsInterstitialLayer> hold(this);
    removeFromParent();
}
