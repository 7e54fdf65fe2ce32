#pragma once
// The mode catalogue: numbers, names, sub-modes, score format, best-score direction and cell pictures.
#include <array>
#include <string>
#include <vector>

/// A playable mode, 0 to 32 (values outside the range fall back to the plain tile board).
enum GameMode : int {
    kModeClassic = 0,
    kModeFlappy = 1,
    kModeArcade = 2,
    kModeTimed = 3,
    kModeUpDown = 4,
    kModeSpeed = 5,
    kModeLightning = 6,
    kModeRace = 7,
    kModeCrazy = 8,
    kModeFrozen = 9,
    kModeRunning = 10,
    kModeJumping = 11,
    kModeAmazing = 12,
    kModeRelay = 13,
    kModeHeartBeat = 14,
    kModeVS = 15,
    kModeSide = 16,
    kModeMoving = 17,
    kModeReverse = 18,
    kModeForce = 19,
    kModeTurning = 20,
    kModeDouble = 21,
    kModeSweep = 22,
    kModeTriple = 23,
    kModeSwing = 24,
    kModeShake = 25,
    kModeTrueColor = 26,
    kModeStorm = 27,
    kModeCandle = 28,
    kModeCatchMe = 29,
    kModeSurprise = 30,
    kModeColorful = 31,
    kModeMagicCube = 32,
};

inline constexpr int kModeCount = 33;

extern const std::array<const char*, kModeCount> MODE_NAMES;
extern const std::array<std::vector<std::string>, kModeCount> SUB_MODE_LABELS;
extern const std::array<int, kModeCount> MODE_SCORE_DIVISOR;
extern const std::array<bool, kModeCount> MODE_LOWER_IS_BETTER;
extern const std::array<const char*, kModeCount> MODE_CELL_IMAGES;

/// True for 0..32.
bool isKnownMode(int mode);
/// "best" + name + sub-mode label (when the mode has sub-modes); empty for unknown modes.
std::string bestScoreKey(GameMode mode, int subMode);
/// What a missing best reads as: 0, or INT_MAX for lower-is-better modes.
int missingBestScore(GameMode mode);
