#pragma once
// The touch listener of a modal layer on the overlay node: it hears every touch before anything else
// (fixed priority INT_MIN) and swallows the ones it claims.
#include <functional>

#include "input/EventListener.h"

/// Registers a swallowing one-by-one listener with `began` and `ended`; the caller keeps it and removes it
/// from the event dispatcher when the layer goes.
eng::EventListenerTouchOneByOne* addModalTouchListener(std::function<bool(eng::Touch*)> began,
                                                       std::function<void(eng::Touch*)> ended);
