/*
 * Turns keyboard keys into touches on the running mode's board. install() routes key events to one
 * shared object; press() finds the key's point through the bindings and puts a finger down there,
 * and release() lifts it. Bindings are read from storage at each use, so a changed one holds from
 * the next press.
 */
#include "game/KeyLanes.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/AutoPlayer.h"
#include "game/BaseGameLayer.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "storage/KeyValueStore.h"
#include "ui/ModalLayer.h"

using namespace eng;

namespace {

// A plain char may be negative, which would make a bad index.
size_t slot(char c) { return static_cast<unsigned char>(c); }

bool usableKey(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '; }

std::string storedBinding(const char* key, const char* fallback) {
    const std::string stored = KeyValueStore::instance().getStringForKey(key, fallback);
    // A stored binding must be as long as its default, one key per lane.
    if (KeyLanes::isUsableBinding(stored, std::char_traits<char>::length(fallback))) return stored;
    // Read on every key press: a bad value is told once (by its hash: the value itself may be megabytes).
    if (firstTimeFor(std::string(key) + '\n' + std::to_string(std::hash<std::string>{}(stored)))) {
        log("KeyLanes: the binding %s \"%s\" is not usable; the default \"%s\" holds", key, printable(stored).c_str(),
            fallback);
    }
    return fallback;
}

/// Where `key` puts a finger on the running mode, if anywhere.
std::optional<Vec2> keyPoint(char key) {
    // A lane is a column of the board: under a dialog its point could land on one of the dialog's buttons.
    if (ModalLayer::anyOnStage()) return std::nullopt;
    BaseGameLayer* layer = AutoPlayer::findModeLayer();
    if (!layer) return std::nullopt;
    // Tried before the lanes; if the mode gives no point for it, the key can still count as a lane
    // key.
    if (key == KeyLanes::oneTouchBinding()) {
        if (std::optional<Vec2> point = layer->oneTouchPoint()) return point;
    }
    const std::string lanes = layer->laneKeys();
    const size_t lane = lanes.find(key);
    if (lane == std::string::npos) return std::nullopt;
    // The key's place in the string is its lane: in "dfjk", j is lane 2.
    return layer->lanePoint(static_cast<int>(lane));
}

} // namespace

bool KeyLanes::isUsableBinding(const std::string& keys, size_t length) {
    if (keys.size() != length || !std::all_of(keys.begin(), keys.end(), usableKey)) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        // A repeated key would make its second lane unreachable, so "asda" is refused.
        if (keys.find(keys[i], i + 1) != std::string::npos) return false;
    }
    return true;
}

std::string KeyLanes::laneBinding(int lanes) {
    switch (lanes) {
    case 4: return storedBinding(kFourLanesKey, kFourLanesDefault);
    case 6: return storedBinding(kSixLanesKey, kSixLanesDefault);
    // Other lane counts have no keys, so no press matches.
    default: return {};
    }
}

std::string KeyLanes::twoPlayerBinding() { return storedBinding(kTwoPlayerKey, kTwoPlayerDefault); }

char KeyLanes::oneTouchBinding() { return storedBinding(kOneTouchKey, kOneTouchDefault)[0]; }

void KeyLanes::press(char key) {
    if (!usableKey(key) || down_[slot(key)]) return; // a held key is one press
    const std::optional<Vec2> point = keyPoint(key);
    if (!point) return;
    // Set only once a point is found, so a press that hit nothing needs no release.
    down_[slot(key)] = true;
    at_[slot(key)] = *point;
    // Each key has its own finger number, so keys held together act as separate touches.
    input_.down(kFingerBase + key, *point, Clock::monotonic());
}

void KeyLanes::release(char key) {
    if (!usableKey(key) || !down_[slot(key)]) return;
    down_[slot(key)] = false;
    // Lifts at the point of the press, even if the board has moved or a dialog has opened since.
    input_.up(kFingerBase + key, at_[slot(key)], Clock::monotonic());
}

void KeyLanes::install() {
    // Static, so it outlives install() and the callbacks can use it without a capture.
    static KeyLanes keys;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [](KeyCode code, Event* event) {
        if (code == KeyCode::Character) keys.press(static_cast<EventKeyboard*>(event)->character);
    };
    listener->onKeyReleased = [](KeyCode code, Event* event) {
        if (code == KeyCode::Character) keys.release(static_cast<EventKeyboard*>(event)->character);
    };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
}
