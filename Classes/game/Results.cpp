#include "game/Results.h"

#include <climits>
#include <cstdio>

#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "base/Log.h"
#include "storage/KeyValueStore.h"

using eng::KeyValueStore;

namespace {
constexpr const char* kPlayedKey = "total_played_times";

/// The best rule on plain values: `stored` absent while nothing is stored; 0 or less never counts.
Results::Best judgeBest(GameMode mode, std::optional<int> stored, int score) {
    // A stored value equal to the mode's "nothing stored" value reads as nothing stored.
    const int fallback = missingBestScore(mode);
    const int best = stored.value_or(fallback);
    const bool lowerIsBetter = MODE_LOWER_IS_BETTER[mode];
    if (score > 0 && (lowerIsBetter ? score < best : score > best)) return {true, std::nullopt};
    if (best != fallback) return {false, best};
    return {};
}

/// At the top of int the count starts again at the same place in the three-game ad cycle.
int nextPlayedCount(int stored) { return stored < INT_MAX ? stored + 1 : INT_MAX % 3 + 1; }
} // namespace

namespace Results {

Best recordBest(GameMode mode, int subMode, int score) {
    if (!isKnownMode(mode)) return {};
    const std::string key = bestScoreKey(mode, subMode);
    KeyValueStore& store = KeyValueStore::instance();
    const std::optional<int> stored = store.hasKey(key) ? std::optional<int>(store.getIntegerForKey(key)) : std::nullopt;
    const Best best = judgeBest(mode, stored, score);
    if (best.isNew) {
        Sharer::shareApp()->shareHelper()->submitScore(mode, score);
        store.setIntegerForKey(key, score);
        store.flush();
    }
    return best;
}

bool countPlayedGame() {
    KeyValueStore& store = KeyValueStore::instance();
    const int played = nextPlayedCount(store.getIntegerForKey(kPlayedKey, 0));
    store.setIntegerForKey(kPlayedKey, played);
    store.flush();
    eng::log("total_played_times: %d", played);
    return played > 0 && played % 3 == 0;
}

std::string scoreText(GameMode mode, int score) {
    const int divisor = isKnownMode(mode) ? MODE_SCORE_DIVISOR[mode] : 1;
    if (divisor == 1) return std::to_string(score);
    char text[kTimeTextCapacity];
    return timeText(text, static_cast<float>(score) / static_cast<float>(divisor));
}

char* timeText(char (&buffer)[kTimeTextCapacity], float seconds) {
    const int h = static_cast<int>(seconds / 3600);
    const float r = seconds - 3600.0f * h;
    const int m = static_cast<int>(r / 60);
    const float s = r - 60.0f * m;
    if (h >= 1) {
        snprintf(buffer, sizeof buffer, "%02d:%02d:%05.2f", h, m, s);
    } else if (m >= 1) {
        snprintf(buffer, sizeof buffer, "%02d:%05.2f", m, s);
    } else {
        snprintf(buffer, sizeof buffer, "%.3f", s);
    }
    return buffer;
}

} // namespace Results
