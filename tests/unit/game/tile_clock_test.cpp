// The tile modes' clocks at every refresh rate: a result, a level's carried time and a refilled countdown are
// the game time played, while the clock's label keeps its beat. The fixture's frame is drawn below the design
// size, so the label refreshes every 0.05 s: 3 frames at 60 Hz, 4.5 at 90, 6 at 120, 7.2 at 144.
#include <cmath>
#include <string>

#include "ModeFixture.h"
#include "base/Director.h"
#include "game/GameClassic.h"
#include "game/GameRace.h"
#include "game/GameRelay.h"

using namespace eng;

namespace {
constexpr float kRates[] = {60, 90, 120, 144};
/// A whole number of frames at every rate, so the taps fall at the same game times at each.
constexpr double kTapGap = 1.0 / 6;
constexpr double kSlide = 0.15; // the last tap's slide, which the course's time includes
} // namespace

class TileClocks : public test::ModeFixture {
protected:
    void step(float hz, double seconds) {
        for (long i = std::lround(seconds * hz); i > 0; --i) {
            Director::instance().stepLogic(1 / hz);
            AutoreleasePool::instance().drain();
        }
    }
    /// Taps the next `count` black tiles kTapGap apart, the first at once.
    void tapInRhythm(float hz, int count) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) step(hz, kTapGap);
            ASSERT_TRUE(tapNext()) << "tap " << i;
        }
    }
};

TEST_F(TileClocks, AResultIsTheTimeFromTheFirstTapToTheEndOfTheLastSlide) {
    for (const float hz : kRates) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        auto* classic = startMode<GameClassic>(kModeClassic, 0);
        ASSERT_TRUE(classic);
        tapInRhythm(hz, 25);
        step(hz, 0.5);
        ASSERT_NE(result(), nullptr);
        // The label's last beat trailed the end by up to 0.05 s, and the frame that saw the slide end came
        // up to a frame after it: 4.10 s at 60 Hz.
        EXPECT_NEAR(classic->elapsedTime, 24 * kTapGap + kSlide, 1e-3);
    }
}

TEST_F(TileClocks, ALevelCarriesTheTimeLeftAtTheEndOfItsLastSlide) {
    for (const float hz : kRates) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        auto* race = startMode<GameRace>(kModeRace, 0);
        ASSERT_TRUE(race);
        step(hz, 2.3); // the banner in, its stay, out
        tapInRhythm(hz, 30);
        step(hz, 0.5);
        ASSERT_EQ(race->level, 2);
        // Carried level after level, a part of a beat or of a frame lost in each made a different game at
        // each rate.
        EXPECT_NEAR(race->carriedTime, GameRace::kLevelTime - (29 * kTapGap + kSlide), 1e-3);
        EXPECT_NEAR(race->levelTime, GameRace::kLevelTime + race->carriedTime, 1e-4);
    }
}

TEST_F(TileClocks, ARefilledCountdownRunsFromTheRefillingTap) {
    for (const float hz : kRates) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        auto* relay = startMode<GameRelay>(kModeRelay, 0);
        ASSERT_TRUE(relay);
        tapInRhythm(hz, static_cast<int>(relay->segmentLength)); // the last one refills
        ASSERT_EQ(relay->timeLeft, relay->timeLimit);
        // Counted on the label's beat, the time since the beat before the refill came off the new clock, and
        // a reading between beats trailed the time played: read a third of a beat past the refill's phase.
        step(hz, 7 * kTapGap);
        EXPECT_NEAR(relay->timeLeft, relay->timeLimit - 7 * kTapGap, 1e-3);
    }
}

TEST_F(TileClocks, TheLabelRefreshesTwentyTimesASecondAtEveryRate) {
    for (const float hz : kRates) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        auto* classic = startMode<GameClassic>(kModeClassic, 0);
        ASSERT_TRUE(classic);
        ASSERT_TRUE(tapNext());
        int refreshes = 0;
        std::string shown = *classic->scoreLabel->getDumpText();
        for (int frame = 0; frame < static_cast<int>(hz); ++frame) {
            step(hz, 1 / hz);
            const std::string now = *classic->scoreLabel->getDumpText();
            refreshes += now != shown;
            shown = now;
        }
        EXPECT_GE(refreshes, 19);
        EXPECT_LE(refreshes, 20);
        // The label shows a time the clock has reached (rounded to the millisecond), never one ahead of it.
        EXPECT_LE(std::stof(shown), classic->elapsedTime + 0.0006f);
        EXPECT_GT(std::stof(shown), classic->elapsedTime - 0.05f - 1 / hz);
    }
}
