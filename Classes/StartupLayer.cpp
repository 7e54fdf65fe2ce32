/*
 * Covers the running screen with a black logo layer that removes itself on a timer. init() builds
 * the picture and the touch blocker, onEnter() starts the timer, and enterForeground() replaces it
 * with a shorter one. The touch listener is not tied to the node, so its pointer is kept in the
 * user data until the destructor.
 */
#include "StartupLayer.h"

#include <climits>

#include "Helper/Share/Sharer.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "input/NotificationCenter.h"
#include "scene/Sprite.h"
#include "ui/ModalLayer.h"

using namespace eng;

StartupLayer* StartupLayer::startupLayer() { return createAutoreleased<StartupLayer>(); }

bool StartupLayer::init() {
    const Size size = Director::instance().getWinSize();
    if (!initWithColor({0, 0, 0, 255}, size.width, size.height)) return false;
    Sprite* logo = Sprite::create("logo.png");
    logo->setScale(1.2f);
    logo->setAnchorPoint({0.5f, 0.5f});
    logo->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(logo);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Everything below the splash is blocked; a popup shown over it during the first seconds keeps its touches.
    listener->onTouchBegan = [](Touch*, Event*) { return !ModalLayer::isCoveredByModalLayer(nullptr); };
    listener->onTouchEnded = [](Touch*, Event*) {};
    // The lowest possible priority value is served first, so the splash sees a touch before the
    // screens below.
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(listener, INT_MIN);
    setUserData(listener);
    return true;
}

void StartupLayer::onEnter() {
    LayerColor::onEnter();
    schedule([this](float dt) { gotoGame(dt); }, 3.5f, "gotoGame");
    Sharer::shareApp()->startSchedule();
    NotificationCenter::instance().addObserver(
        this, [this](Ref* object) { enterForeground(object); }, kNotificationDidEnterForeground);
}

void StartupLayer::enterForeground(Ref*) {
    log("StartupLayer::enterForeground()");
    // Drops the pending 3.5 second timer, so that only the new 0.2 second one removes the splash.
    unscheduleAllCallbacks();
    schedule([this](float dt) { gotoGame(dt); }, 0.2f, "gotoGame");
}

void StartupLayer::gotoGame(float) {
    log("StartupLayer::gotoGame(float)");
    removeFromParent();
}

StartupLayer::~StartupLayer() {
    log("%s", "~StartupLayer");
    // Without this the listener would outlive the layer and go on swallowing touches.
    Director::instance().getEventDispatcher().removeEventListener(static_cast<EventListener*>(getUserData()));
    unscheduleAllCallbacks();
    NotificationCenter::instance().removeAllObservers(this);
}
