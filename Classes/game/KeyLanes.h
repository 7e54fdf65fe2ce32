#pragma once
// Keyboard play on a desktop: a lane key presses a finger on its column's tile of the board's active row, the
// one-touch key a finger where a one-touch game takes it. A key held down is one finger held down, so it
// counts once. The bindings are store strings (one character per lane, left to right); a phone never sends
// character keys, so there they do nothing.
#include <array>
#include <string>

#include "math/Geometry.h"
#include "platform/TouchInput.h"

class KeyLanes {
public:
    /// Store keys of the bindings and their defaults.
    static constexpr const char* kFourLanesKey = "KeyLanes4";
    static constexpr const char* kSixLanesKey = "KeyLanes6";
    static constexpr const char* kOneTouchKey = "KeyOneTouch";
    static constexpr const char* kTwoPlayerKey = "KeyLanesVS";
    static constexpr const char* kFourLanesDefault = "dfjk";
    static constexpr const char* kSixLanesDefault = "sdfjkl";
    static constexpr const char* kOneTouchDefault = " ";
    static constexpr const char* kTwoPlayerDefault = "asdjkl";

    /// Registers the keyboard listener (once per launch; the director's reset drops it).
    static void install();

    /// The keys of a board of `lanes` columns from the store, left to right; empty for a board without keys.
    /// A stored binding of the wrong length or with a repeated or unusable key falls back to the default.
    static std::string laneBinding(int lanes);
    /// The keys of the two-player match from the store: player one's three columns, then player two's.
    static std::string twoPlayerBinding();
    /// The one-touch key from the store (a single usable character), else the default.
    static char oneTouchBinding();
    /// True when `keys` is a binding of `length` distinct usable keys (lower-case letters, digits, space).
    static bool isUsableBinding(const std::string& keys, size_t length);

    void press(char key);
    void release(char key);

private:
    static constexpr int kFingerBase = 300; // apart from real and bot fingers
    eng::TouchInput input_;
    std::array<eng::Vec2, 128> at_{};
    std::array<bool, 128> down_{};
};
