// The rules of a finished run on their own: no director, no scene, only the store and the leaderboard call.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "Helper/Share/NativeUtils.h"
#include "JniRegistry.h"
#include "TempDir.h"
#include "game/Results.h"
#include "storage/KeyValueStore.h"

using eng::KeyValueStore;

namespace {

// Each test works on a store backed by a file in its own temporary directory, with a submitScore
// handler that only counts its calls, so a submission shows up in submitted_.
class RunResults : public ::testing::Test {
protected:
    void SetUp() override {
        store().setFilePath(dir_.file("UserDefault.xml"));
        marovel::jni::registerHandler({kNativeUtilsClassName, "submitScore", "(Ljava/lang/String;J)V"},
                                      [this](const eng::jni::Args&) {
                                          ++submitted_;
                                          return eng::jni::Value{};
                                      });
    }
    void TearDown() override {
        // The handler captured this fixture, so it has to go before the fixture is destroyed.
        marovel::jni::clearHandlers();
        store().setFilePath("");
    }
    static KeyValueStore& store() { return KeyValueStore::instance(); }
    // Tells a missing key from a stored value, which a plain integer read with a default could
    // not.
    static std::optional<int> storedInt(const std::string& key) {
        return store().hasKey(key) ? std::optional<int>(store().getIntegerForKey(key)) : std::nullopt;
    }

    testutil::TempDir dir_;
    int submitted_ = 0;
};

TEST_F(RunResults, TheBestRuleByDirectionStoredScoreAndPlayedGames) {
    // Classic keeps times (lower is better) and is the one mode on the leaderboard; Arcade counts tiles.
    const struct Case {
        GameMode mode;
        std::optional<int> stored;
        int score;
        int playedBefore;
        bool newBest;
        // The older best to show: empty when the score is itself the new best or when nothing was
        // stored.
        std::optional<int> shown;
        std::optional<int> storedAfter;
        // Due when the count after this game is a multiple of three: 2 before gives 3 and an ad, 3
        // before gives 4 and none.
        bool fullScreenAd;
    } cases[] = {
        {kModeArcade, std::nullopt, 0, 0, false, std::nullopt, std::nullopt, false},
        {kModeArcade, std::nullopt, 30, 1, true, std::nullopt, 30, false},
        {kModeArcade, 30, 10, 2, false, 30, 30, true},
        {kModeArcade, 30, 30, 3, false, 30, 30, false},
        {kModeArcade, 30, 31, 5, true, std::nullopt, 31, true},
        {kModeClassic, std::nullopt, 20000, 0, true, std::nullopt, 20000, false},
        {kModeClassic, 20000, 25000, 0, false, 20000, 20000, false},
        {kModeClassic, 20000, 15000, 0, true, std::nullopt, 15000, false},
        {kModeClassic, 15000, -1, 0, false, 15000, 15000, false},
        {kModeClassic, std::nullopt, 0, INT_MAX - 2, false, std::nullopt, std::nullopt, true},
        // At the top of int the count goes on in step with the three-game cycle.
        {kModeClassic, std::nullopt, -1, INT_MAX, false, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " stored " << c.stored.value_or(-99) << " score "
                                          << c.score << " played " << c.playedBefore);
        const std::string key = bestScoreKey(c.mode, 1);
        // The store outlives a case, so the key is removed first; without this a nullopt row would
        // see the best left by the row before.
        store().deleteValueForKey(key);
        if (c.stored) store().setIntegerForKey(key, *c.stored);
        store().setIntegerForKey("total_played_times", c.playedBefore);
        submitted_ = 0;

        const Results::Best best = Results::recordBest(c.mode, 1, c.score);
        const bool ad = Results::countPlayedGame();
        store().reloadForTesting(); // only what was flushed counts

        EXPECT_EQ(best.isNew, c.newBest);
        EXPECT_EQ(best.shown, c.shown);
        EXPECT_EQ(storedInt(key), c.storedAfter);
        EXPECT_EQ(ad, c.fullScreenAd);
        // && binds tighter than ?:, so one submission is expected only for a new best in Classic,
        // and none for an Arcade best or a Classic time that fell short.
        EXPECT_EQ(submitted_, c.newBest && c.mode == kModeClassic ? 1 : 0);
    }
}

// A score of -1 does not become a best in Classic, so the empty shown value comes from the stored
// mark alone: it is read as no best, not shown as a time.
TEST_F(RunResults, AStoredValueEqualToTheMissingMarkReadsAsNothingStored) {
    const std::string key = bestScoreKey(kModeClassic, 0);
    store().setIntegerForKey(key, missingBestScore(kModeClassic));
    const Results::Best best = Results::recordBest(kModeClassic, 0, -1);
    EXPECT_FALSE(best.isNew);
    EXPECT_EQ(best.shown, std::nullopt);
}

TEST_F(RunResults, AnUnknownModeKeepsNothing) {
    const Results::Best best = Results::recordBest(static_cast<GameMode>(kModeCount), 0, 50);
    EXPECT_FALSE(best.isNew);
    EXPECT_EQ(best.shown, std::nullopt);
    EXPECT_EQ(submitted_, 0);
}

// Below a minute the text is seconds with three decimals; from 60 it is minutes, seconds and
// hundredths, and from 3600 hours lead. 3725 is 1 x 3600 + 2 x 60 + 5, hence 01:02:05.00, and
// 59.9994 must not round up into the next form.
TEST(RunScoreText, TimeTexts) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{5.25f, "5.250"},       {75.5f, "01:15.50"}, {3725.0f, "01:02:05.00"},
                 {0, "0.000"},           {59.9994f, "59.999"}, {60, "01:00.00"},
                 {3600, "01:00:00.00"}};
    for (const Case& c : cases) {
        char text[Results::kTimeTextCapacity];
        EXPECT_STREQ(Results::timeText(text, c.seconds), c.text) << c.seconds;
    }
}

// Times are kept in thousandths: 75500 in Speed is 75.5 s and reads 01:15.50. Arcade's count is
// printed as it stands.
TEST(RunScoreText, FollowsTheModesDivisor) {
    EXPECT_EQ(Results::scoreText(kModeClassic, 12345), "12.345");
    EXPECT_EQ(Results::scoreText(kModeArcade, 87), "87");
    EXPECT_EQ(Results::scoreText(kModeSpeed, 75500), "01:15.50");
}

} // namespace
