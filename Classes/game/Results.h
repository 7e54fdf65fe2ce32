#pragma once
// The rules of a finished run, kept apart from the screen that shows it: the best score per mode and
// sub-mode, the played-games count behind the full-screen ad rhythm, and the score's and a time's text.
#include <cstddef>
#include <optional>
#include <string>

#include "game/GameMode.h"

namespace Results {

/// What a run did to its mode's best score.
struct Best {
    bool isNew = false;
    /// The best to show when this run is not a new one: absent while nothing is stored.
    std::optional<int> shown;
};

/// Judges `score` against the stored best of `mode` / `subMode`; a new best is stored, flushed and sent
/// to the leaderboard.
Best recordBest(GameMode mode, int subMode, int score);

/// Counts one played game in the store (flushed); true when this game shows a full-screen ad.
bool countPlayedGame();

/// The score as the result screen writes it: a time for modes that keep scores in fractions of a second.
std::string scoreText(GameMode mode, int score);

/// Room that timeText() needs: its longest text and the terminating zero.
inline constexpr size_t kTimeTextCapacity = 32;

/// Writes `seconds` as the games show a time: "%.3f" under a minute, then "%02d:%05.2f", then
/// "%02d:%02d:%05.2f"; answers `buffer`.
char* timeText(char (&buffer)[kTimeTextCapacity], float seconds);

} // namespace Results
