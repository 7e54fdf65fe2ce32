/*
 * Decides which overlay layer a touch belongs to by its place in the overlay's child list, where a
 * later child counts as lying above an earlier one. listenToTouches() registers a layer's
 * listener, and ownsTouch() lets covered layers decline so that the top one can claim the touch.
 * Entering and leaving the stage both make ModeHold update, after the base class has done its
 * part.
 */
#include "ui/ModalLayer.h"

#include <algorithm>
#include <climits>

#include "base/Director.h"
#include "game/ModeHold.h"
#include "input/EventDispatcher.h"

using namespace eng;

namespace {

const ModalLayer* asModalLayer(const Node* node) {
    auto* layer = dynamic_cast<const ModalLayer*>(node);
    return layer && layer->isVisible() ? layer : nullptr;
}

} // namespace

// The listener's callbacks may hold a bare pointer to the layer, so it must leave the dispatcher
// first.
ModalLayer::~ModalLayer() { stopListening(); }

void ModalLayer::onEnter() {
    LayerColor::onEnter();
    ModeHold::update();
}

void ModalLayer::onExit() {
    LayerColor::onExit();
    ModeHold::update(); // this layer no longer counts: it is off stage
}

bool ModalLayer::isCoveredByModalLayer(const Node* node) {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) return false;
    const auto& children = overlay->getChildren();
    auto it = std::find_if(children.begin(), children.end(), [node](const RefPtr<Node>& c) { return c.get() == node; });
    // Look only past the node; for one that is not in the list, the whole list is searched. The
    // last child leaves an empty range, hence false.
    it = it == children.end() ? children.begin() : it + 1;
    return std::any_of(it, children.end(), [](const RefPtr<Node>& c) { return asModalLayer(c.get()) != nullptr; });
}

ModalLayer* ModalLayer::topmost() {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) return nullptr;
    const auto& children = overlay->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (asModalLayer(it->get())) return static_cast<ModalLayer*>(it->get());
    return nullptr;
}

bool ModalLayer::anyOnStage() {
    Node* overlay = Director::instance().getNotificationNode();
    if (!overlay) return false;
    return std::any_of(overlay->getChildren().begin(), overlay->getChildren().end(), [](const RefPtr<Node>& c) {
        return c->isRunning() && dynamic_cast<const ModalLayer*>(c.get());
    });
}

EventListenerTouchOneByOne* ModalLayer::listenToTouches() {
    // A second call replaces the earlier listener, so the layer does not hear a touch twice.
    stopListening();
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(listener_, INT_MIN);
    return listener_.get();
}

void ModalLayer::stopListening() {
    if (!listener_) return;
    Director::instance().getEventDispatcher().removeEventListener(listener_);
    listener_ = nullptr;
}

bool ModalLayer::ownsTouch() const { return isRunning() && isVisible() && !isCoveredByModalLayer(this); }
