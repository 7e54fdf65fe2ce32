/*
 * Wraps two callbacks in a touch listener and registers it; the result of `began` decides whether
 * a touch is claimed and so swallowed.
 */
#include "ui/ModalTouch.h"

#include <climits>

#include "base/Director.h"
#include "input/EventDispatcher.h"

using namespace eng;

EventListenerTouchOneByOne* addModalTouchListener(std::function<bool(Touch*)> began, std::function<void(Touch*)> ended) {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The Event argument is dropped, so the callbacks see the touch alone.
    listener->onTouchBegan = [began = std::move(began)](Touch* touch, Event*) { return began(touch); };
    listener->onTouchEnded = [ended = std::move(ended)](Touch* touch, Event*) { ended(touch); };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(listener, INT_MIN);
    return listener;
}
