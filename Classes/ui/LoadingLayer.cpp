/*
 * Shows one busy layer at a time and tracks it in g_current, which _show() sets and both dismiss()
 * and the destructor clear. _show() runs init(), which makes the dots and sets the size their path
 * is measured from, then starts them and hangs the layer on the overlay node. Touches arrive
 * through the listener of ModalLayer; a finger lifted on the cancel button runs the stored
 * callback and then takes the layer down.
 */
#include "ui/LoadingLayer.h"

#include <climits>

#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {

LoadingLayer* g_current = nullptr; // the layer shown now; cleared however it goes

constexpr int kDotCount = 5;
constexpr float kCancelMargin = 30;
constexpr float kElasticPeriod = 5;

} // namespace

LoadingLayer* LoadingLayer::current() { return g_current; }

bool LoadingLayer::_show(bool fullScreen) {
    Node* overlay = Director::instance().getNotificationNode();
    if (g_current || !overlay) return false;
    auto* layer = new LoadingLayer(fullScreen);
    if (!layer->init()) {
        layer->release();
        return false;
    }
    layer->autorelease();
    layer->startDots();
    overlay->addChild(layer, INT_MAX, kTag);
    g_current = layer;
    return true;
}

bool LoadingLayer::init() {
    const Size win = Director::instance().getWinSize();
    const float height = fullScreen_ ? win.height : win.width * 0.08f;
    if (!initWithColor({0, 0, 0, 180}, win.width, height)) return false;
    if (!fullScreen_) setPosition(0, win.height - height);
    for (Sprite*& dot : dots_) {
        dot = Sprite::create("loading_dot.png");
        dot->setAnchorPoint({0.5f, 0.5f});
        dot->setVisible(false);
        addChild(dot);
    }
    if (fullScreen_) {
        tipsLabel_ = Label::createWithSystemFont("", "SourceSansPro-Bold.ttf", 36);
        tipsLabel_->setAnchorPoint({0.5f, 0.5f});
        tipsLabel_->setPosition(win.width / 2, win.height * 0.45f);
        addChild(tipsLabel_);
    }
    EventListenerTouchOneByOne* listener = listenToTouches();
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    return true;
}

LoadingLayer::~LoadingLayer() {
    if (g_current == this) g_current = nullptr;
}

void LoadingLayer::dismiss() {
    LoadingLayer* layer = g_current;
    if (!layer) return;
    // Cleared before the removal, which may destroy the layer; from here on a new one can be
    // shown.
    g_current = nullptr;
    layer->stopAllActions();
    for (Sprite* dot : layer->dots_) dot->stopAllActions();
    layer->removeFromParent();
}

void LoadingLayer::setTips(const char* tips) {
    if (tipsLabel_ && tips) tipsLabel_->setString(tips);
}

void LoadingLayer::setCancelCallback(Ref* target, std::function<void()> callback) {
    cancelTarget_ = target;
    cancelCallback_ = std::move(callback);
    // A later call replaces only the target and the callback; the button is made once.
    if (cancelButton_) return;
    cancelButton_ = Sprite::create("loading_cancel.png");
    cancelButton_->setAnchorPoint({1, 0});
    cancelButton_->setPosition(getContentSize().width - kCancelMargin, kCancelMargin);
    cancelButton_->setOpacity(128);
    addChild(cancelButton_);
}

// Every dot's cycle lasts 0.01 + 0.2i + 1 + 0.3 + 1 + 0.2(4 - i) + 0.5 = 3.61 s, so the five stay in step.
void LoadingLayer::startDots() {
    const Size size = getContentSize();
    const float y = size.height * (fullScreen_ ? 0.53f : 0.5f);
    for (int i = 0; i < kDotCount; ++i) {
        // Dot i stays 5% of the width behind the one before it: they rest from 0.6 down to 0.4,
        // centred on the screen, and the last leaves at 1.25 - 0.2 = 1.05, just past the right
        // edge.
        const float lag = 0.05f * static_cast<float>(i);
        dots_[i]->setPosition(size.width * (-0.02f - lag), y);
        // Each dot jumps back to its start while hidden, so the return is not seen.
        auto* cycle = Sequence::create(
            MoveTo::create(0.01f, {size.width * (-0.02f - lag), y}), Show::create(), DelayTime::create(0.2f * i),
            EaseElasticOut::create(MoveTo::create(1, {size.width * (0.6f - lag), y}), kElasticPeriod),
            DelayTime::create(0.3f),
            EaseElasticIn::create(MoveTo::create(1, {size.width * (1.25f - lag), y}), kElasticPeriod), Hide::create(),
            DelayTime::create(0.2f * (kDotCount - 1 - i) + 0.5f));
        dots_[i]->runAction(RepeatForever::create(cycle));
    }
}

// In the layer's coordinates. The button sits 30 from the right and bottom edges, so the margin
// carries the area right into that corner. The button must exist; both callers test it first.
Rect LoadingLayer::cancelHitArea() const {
    const Rect box = cancelButton_->getBoundingBox();
    return {box.origin.x - kCancelMargin, box.origin.y - kCancelMargin, box.size.width + 2 * kCancelMargin,
            box.size.height + 2 * kCancelMargin};
}

bool LoadingLayer::onTouchBegan(Touch* touch) {
    if (!ownsTouch()) return false;
    if (cancelButton_ && cancelHitArea().containsPoint(convertTouchToNodeSpace(touch))) cancelButton_->setOpacity(255);
    return true;
}

void LoadingLayer::onTouchEnded(Touch* touch) {
    if (!cancelButton_) return;
    cancelButton_->setOpacity(128);
    // Only the lift position counts: a finger that went down elsewhere and slid here cancels, one
    // that slid off does not.
    if (!cancelHitArea().containsPoint(convertTouchToNodeSpace(touch))) return;
    // The callback may dismiss this layer or replace its target, so both are held until it
    // returns.
    RefPtr<LoadingLayer> keepAlive(this);
    RefPtr<Ref> target = cancelTarget_;
    if (cancelCallback_) cancelCallback_();
    // The callback may already have dismissed this layer and shown another, which must stay.
    if (g_current == this) dismiss();
}
