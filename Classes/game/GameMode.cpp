/*
 * Holds the table of playable modes and answers lookups on it: by number, by name, for a
 * best-score key and for the value of a missing best. A row's index is its mode number, so the row
 * order must match the enum; nothing here compares the two. The arrays after the table are copies
 * of single columns made at start-up, while the functions read the table itself. defaultSubMode(),
 * bestScoreKey() and missingBestScore() check the range first and have a fallback for unknown
 * modes; modeInfo() indexes straight away.
 */
#include "game/GameMode.h"

#include <climits>

namespace {
constexpr BestScore kHigh = BestScore::Highest, kLow = BestScore::Lowest;
// Filler for the rows without sub-mode labels. Its radius is not 0, so reachesTop() stays false
// for it.
constexpr SubModeArc kNoArc{150, 0, -90};
// The zero radius is what makes reachesTop() true; the two zero angles only fill the row. Amazing,
// with its nine labels, uses it.
constexpr SubModeArc kUpToTheTop{0, 0, 0};
constexpr const char* kPlainCell = "whiteBlock.png";

// Copies one field of each row into an array with the table's index. T appears only in the result,
// so it cannot be deduced and each caller names it, as in column<int>(...).
template <class T, class Column>
std::array<T, kModeCount> column(Column column) {
    // The elements are default-constructed here and assigned in the loop, so T must allow both.
    std::array<T, kModeCount> out{};
    for (int m = 0; m < kModeCount; ++m) out[m] = column(MODE_CATALOGUE[m]);
    return out;
}
} // namespace

// clang-format off
const std::array<ModeInfo, kModeCount> MODE_CATALOGUE = {{
    // mode          name         class            sub-modes                                divisor best  cell picture         page arc
    {kModeClassic,   "Classic",   "GameClassic",   {"25", "50", "100", "200"},              1000, kLow,  kPlainCell,          0, {300, 0, -90}},
    {kModeFlappy,    "Flappy",    "GameFlappyBird", {},                                     1,    kHigh, "flappyBg3.png",     0, kNoArc},
    {kModeArcade,    "Arcade",    "GameArcade",    {"NORMAL", "FASTER"},                    1,    kHigh, kPlainCell,          0, {200, -120, -60}},
    {kModeTimed,     "Timed",     "GameZen",       {"10\"", "30\"", "60\"", "100\""},       1,    kHigh, "timedBg2.png",      0, {300, 180, 270}},
    {kModeUpDown,    "UpDown",    "GameUpDown",    {"NORMAL", "DISCO"},                     1,    kHigh, "upDownBg2.png",     0, {200, 30, -30}},
    {kModeSpeed,     "Speed",     "GameRush",      {},                                      1000, kHigh, kPlainCell,          0, kNoArc},
    {kModeLightning, "Lightning", "GameLightning", {},                                      1,    kHigh, "lightingBg2.png",   0, kNoArc},
    {kModeRace,      "Race",      "GameRace",      {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeCrazy,     "Crazy",     "GameBomb",      {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeFrozen,    "Frozen",    "GameFrozen",    {},                                      1000, kLow,  "IceBlock2.png",     0, kNoArc},
    {kModeRunning,   "Running",   "GameRunning",   {"NORMAL", "FASTER"},                    1,    kHigh, kPlainCell,          0, {200, 150, 210}},
    {kModeJumping,   "Jumping",   "GameJumping",   {"SINGLE", "DOUBLE", "TRIPLE", "QUAD"},  1,    kHigh, "JumpBg2.png",       0, {200, 100, 260}},
    {kModeAmazing,   "Amazing",   "GameAmazing",   {"2 X 2", "3 X 3", "4 X 4", "5 X 5", "6 X 6", "7 X 7", "8 X 8", "9 X 9", "10 X 10"},
                                                                                            1,    kHigh, "amazingBg2.png",    0, kUpToTheTop},
    {kModeRelay,     "Relay",     "GameRelay",     {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeHeartBeat, "HeartBeat", "GameHeartbeat", {},                                      1,    kHigh, "heartBg2.png",      0, kNoArc},
    {kModeVS,        "VS",        "GameVS",        {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeSide,      "Side",      "GameSide",      {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeMoving,    "Moving",    "GameMoving",    {},                                      1,    kHigh, "fireBg2.png",       0, kNoArc},
    {kModeReverse,   "Reverse",   "GameArcade",    {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeForce,     "Force",     "GameForce",     {},                                      1,    kHigh, "foreBg2.png",       0, kNoArc},
    {kModeTurning,   "Turning",   "GameTurning",   {"NORMAL", "FASTER", "INFERNO"},         1,    kHigh, "turningBg2.png",    0, {200, 50, -50}},
    {kModeDouble,    "Double",    "GameDouble",    {"CLASSIC", "TWINS"},                    1,    kHigh, kPlainCell,          0, {200, 120, 60}},
    {kModeSweep,     "Sweep",     "GameSweep",     {"SAME", "MIRROR"},                      1,    kHigh, "sweepBg2.png",      0, {200, 120, 60}},
    {kModeTriple,    "Triple",    "GameTriple",    {},                                      1,    kHigh, kPlainCell,          0, kNoArc},
    {kModeSwing,     "Swing",     "GameSwing",     {"NOVICE", "MASTER"},                    1,    kHigh, "swingBg2.png",      1, {200, 0, -60}},
    {kModeShake,     "Shake",     "GameShake",     {"SLIGHT", "STRONG", "DOOM"},            1,    kHigh, kPlainCell,          1, {200, -140, -40}},
    {kModeTrueColor, "TrueColor", "GameColors",    {"CERTAIN", "2 COLOR", "SWITCH", "2 SWITCH"},
                                                                                            1,    kHigh, "truecolorBg2.png",  1, {200, -150, -30}},
    {kModeStorm,     "Storm",     "GameStorm",     {},                                      1,    kHigh, kPlainCell,          1, kNoArc},
    {kModeCandle,    "Candle",    "GameCandle",    {},                                      1,    kHigh, kPlainCell,          1, kNoArc},
    {kModeCatchMe,   "CatchMe",   "GameCatchMe",   {"SINGLE-2", "DOUBLE-2"},                1,    kHigh, "CatchBg2.png",      1, {200, -120, -60}},
    {kModeSurprise,  "Surprise",  "GameSurprise",  {"NORMAL", "BOMB"},                      1,    kHigh, kPlainCell,          1, {200, -120, -60}},
    {kModeColorful,  "Colorful",  "GameColorful",  {},                                      1000, kLow,  "foreBg2.png",       1, kNoArc},
    {kModeMagicCube, "MagicCube", "GameMagicCube", {},                                      1,    kHigh, "magicCubeBg2.png",  1, kNoArc},
}};
// clang-format on

const std::array<const char*, kModeCount> MODE_NAMES = column<const char*>([](const ModeInfo& m) { return m.name; });
// Globals of one source file are initialised from top to bottom, so the column arrays must stay
// below MODE_CATALOGUE; above it they would read vectors that are not built yet. Global
// initialisers in other source files cannot count on these arrays being filled.
const std::array<std::vector<std::string>, kModeCount> SUB_MODE_LABELS =
    column<std::vector<std::string>>([](const ModeInfo& m) { return m.subModes; });
// 1000 for Classic, Speed, Frozen and Colorful, 1 for the other modes.
const std::array<int, kModeCount> MODE_SCORE_DIVISOR = column<int>([](const ModeInfo& m) { return m.scoreDivisor; });
// True for Classic, Frozen and Colorful. Speed shares their divisor of 1000 but keeps its highest
// score, so the direction cannot be derived from the divisor.
const std::array<bool, kModeCount> MODE_LOWER_IS_BETTER =
    column<bool>([](const ModeInfo& m) { return m.best == BestScore::Lowest; });
const std::array<const char*, kModeCount> MODE_CELL_IMAGES =
    column<const char*>([](const ModeInfo& m) { return m.cellPicture; });

// Takes a plain int, so the -1 of modeNamed() can be tested before it is used as a GameMode.
bool isKnownMode(int mode) { return mode >= 0 && mode < kModeCount; }

// The array's operator[] does no range check: an unknown mode is undefined behaviour here, not a
// fallback row.
const ModeInfo& modeInfo(GameMode mode) { return MODE_CATALOGUE[mode]; }


// Compares the text, case included: "Flappy" gives 1, "flappy" gives -1. Class names would not
// serve as a key, since Arcade and Reverse share GameArcade.
int modeNamed(const std::string& name) {
    for (const ModeInfo& row : MODE_CATALOGUE)
        if (name == row.name) return row.mode;
    return -1;
}

// The count is one past the last label index, so it names no label: Classic has four labels and
// gives 4, Flappy has none and gives 0. bestScoreKey() with that value returns the name without a
// label.
int defaultSubMode(GameMode mode) {
    return isKnownMode(mode) ? static_cast<int>(MODE_CATALOGUE[mode].subModes.size()) : 0;
}

// Classic with sub-mode 1 gives "bestClassic50"; Flappy gives "bestFlappy" whatever the sub-mode.
// The key contains the name and label as written in the table, so rewording either one changes the
// key, and a score kept under the old key is no longer found.
std::string bestScoreKey(GameMode mode, int subMode) {
    if (!isKnownMode(mode)) return {};
    const ModeInfo& row = MODE_CATALOGUE[mode];
    std::string key = std::string("best") + row.name;
    // A sub-mode outside the labels is no error: the key just stays without a label, as
    // "bestClassic" for sub-mode 4.
    if (!row.subModes.empty() && subMode >= 0 && subMode < static_cast<int>(row.subModes.size()))
        key += row.subModes[subMode];
    return key;
}

int missingBestScore(GameMode mode) {
    // && binds tighter than ?:, so an unknown mode gives 0 without its row being read. With
    // INT_MAX as the missing best, a first result below it already counts as lower.
    return isKnownMode(mode) && MODE_CATALOGUE[mode].best == BestScore::Lowest ? INT_MAX : 0;
}
