#include "game/GameMode.h"

#include <climits>

const std::array<const char*, kModeCount> MODE_NAMES = {
    "Classic", "Flappy", "Arcade", "Timed", "UpDown", "Speed", "Lightning", "Race", "Crazy", "Frozen", "Running",
    "Jumping", "Amazing", "Relay", "HeartBeat", "VS", "Side", "Moving", "Reverse", "Force", "Turning", "Double",
    "Sweep", "Triple", "Swing", "Shake", "TrueColor", "Storm", "Candle", "CatchMe", "Surprise", "Colorful",
    "MagicCube",
};

const std::array<std::vector<std::string>, kModeCount> SUB_MODE_LABELS = {{
    {"25", "50", "100", "200"},       // Classic
    {},                               // Flappy
    {"NORMAL", "FASTER"},             // Arcade
    {"10\"", "30\"", "60\"", "100\""}, // Timed: seconds
    {"NORMAL", "DISCO"},              // UpDown
    {},                               // Speed
    {},                               // Lightning
    {},                               // Race
    {},                               // Crazy
    {},                               // Frozen
    {"NORMAL", "FASTER"},             // Running
    {"SINGLE", "DOUBLE", "TRIPLE", "QUAD"},
    {"2 X 2", "3 X 3", "4 X 4", "5 X 5", "6 X 6", "7 X 7", "8 X 8", "9 X 9", "10 X 10"},
    {},                               // Relay
    {},                               // HeartBeat
    {},                               // VS
    {},                               // Side
    {},                               // Moving
    {},                               // Reverse
    {},                               // Force
    {"NORMAL", "FASTER", "INFERNO"},  // Turning
    {"CLASSIC", "TWINS"},             // Double
    {"SAME", "MIRROR"},               // Sweep
    {},                               // Triple
    {"NOVICE", "MASTER"},             // Swing
    {"SLIGHT", "STRONG", "DOOM"},     // Shake
    {"CERTAIN", "2 COLOR", "SWITCH", "2 SWITCH"},
    {},                               // Storm
    {},                               // Candle
    {"SINGLE-2", "DOUBLE-2"},         // CatchMe
    {"NORMAL", "BOMB"},               // Surprise
    {},                               // Colorful
    {},                               // MagicCube
}};

const std::array<int, kModeCount> MODE_SCORE_DIVISOR = {
    1000, 1, 1, 1, 1, 1000, 1, 1, 1, 1000, 1, 1, 1, 1, 1, 1, 1,
    1,    1, 1, 1, 1, 1,    1, 1, 1, 1,    1, 1, 1, 1, 1000, 1,
};

const std::array<bool, kModeCount> MODE_LOWER_IS_BETTER = [] {
    std::array<bool, kModeCount> lower{};
    lower[kModeClassic] = lower[kModeFrozen] = lower[kModeColorful] = true;
    return lower;
}();

const std::array<const char*, kModeCount> MODE_CELL_IMAGES = {
    "whiteBlock.png",   "flappyBg3.png",  "whiteBlock.png",  "timedBg2.png",    "upDownBg2.png",
    "whiteBlock.png",   "lightingBg2.png", "whiteBlock.png", "whiteBlock.png",  "IceBlock2.png",
    "whiteBlock.png",   "JumpBg2.png",    "amazingBg2.png",  "whiteBlock.png",  "heartBg2.png",
    "whiteBlock.png",   "whiteBlock.png", "fireBg2.png",     "whiteBlock.png",  "foreBg2.png",
    "turningBg2.png",   "whiteBlock.png", "sweepBg2.png",    "whiteBlock.png",  "swingBg2.png",
    "whiteBlock.png",   "truecolorBg2.png", "whiteBlock.png", "whiteBlock.png", "CatchBg2.png",
    "whiteBlock.png",   "foreBg2.png",    "magicCubeBg2.png",
};

bool isKnownMode(int mode) { return mode >= 0 && mode < kModeCount; }

std::string bestScoreKey(GameMode mode, int subMode) {
    if (!isKnownMode(mode)) return {};
    std::string key = std::string("best") + MODE_NAMES[mode];
    const auto& labels = SUB_MODE_LABELS[mode];
    if (!labels.empty() && subMode >= 0 && subMode < static_cast<int>(labels.size())) key += labels[subMode];
    return key;
}

int missingBestScore(GameMode mode) { return isKnownMode(mode) && MODE_LOWER_IS_BETTER[mode] ? INT_MAX : 0; }
