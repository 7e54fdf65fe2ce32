#pragma once
// The mode catalogue: one row per mode (number, name, class, sub-modes, score format, best-score direction,
// selection cell and arc, built or not), read by the selection pages, the result screen, the factory's
// tests and the tools. The per-column arrays below are views of the same rows.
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

/// The arc the sub-mode buttons unfold along around their cell (degrees, counter-clockwise from the right).
struct SubModeArc {
    float radius, start, end;
    /// A radius of 0: the arc opens upwards far enough to reach the top of the screen (nine buttons).
    bool reachesTop() const { return radius == 0; }
};

/// Which way a best score goes: the key is always "best" + name + the sub-mode's label (when it has labels).
enum class BestScore { Highest, Lowest };

/// One row of the catalogue.
struct ModeInfo {
    GameMode mode;
    const char* name;                  ///< display name, localisation key, picture and best-key base
    const char* className;             ///< the layer class the factory builds for the mode
    std::vector<std::string> subModes; ///< sub-mode labels in index order; empty: no sub-modes
    int scoreDivisor;                  ///< 1: a plain number; otherwise thousandths shown as a time
    BestScore best;
    const char* cellPicture;           ///< the selection cell's picture
    int page;                          ///< selection page 0 or 1; cells fill a page in row order
    SubModeArc arc;                    ///< where its sub-mode buttons unfold (unused without sub-modes)
};

/// The 33 rows, index = GameMode.
extern const std::array<ModeInfo, kModeCount> MODE_CATALOGUE;

extern const std::array<const char*, kModeCount> MODE_NAMES;
extern const std::array<std::vector<std::string>, kModeCount> SUB_MODE_LABELS;
extern const std::array<int, kModeCount> MODE_SCORE_DIVISOR;
extern const std::array<bool, kModeCount> MODE_LOWER_IS_BETTER;
extern const std::array<const char*, kModeCount> MODE_CELL_IMAGES;

/// True for 0..32.
bool isKnownMode(int mode);
/// The catalogue row of a known mode (check isKnownMode first).
const ModeInfo& modeInfo(GameMode mode);
/// The mode whose name is `name` (exact, as in the catalogue), or -1.
int modeNamed(const std::string& name);
/// The sub-mode the selection screen hands the factory when a mode has no menu: the number of its labels.
int defaultSubMode(GameMode mode);
/// "best" + name + sub-mode label (when the mode has sub-modes); empty for unknown modes.
std::string bestScoreKey(GameMode mode, int subMode);
/// What a missing best reads as: 0, or INT_MAX for lower-is-better modes.
int missingBestScore(GameMode mode);
