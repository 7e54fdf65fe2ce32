// Endless boards against a countdown: Timed and Relay.
#include "DrawablesHelpers.h"
#include "ModeFixture.h"
#include "actions/Action.h"
#include "game/GameRelay.h"
#include "game/GameZen.h"
#include "scene/ProgressTimer.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

namespace {
// Six frames are 0.1 s of game time, so a steady run gives ten taps a second; the counts and bar
// lengths expected below rest on that pace.
constexpr int kFramesBetweenTaps = 6;
// Background of the result screen when the clock ends the run; a wrong tap shows TILE_COLORS[3]
// instead, so the colour tells the two endings apart.
const Color3B kTimeOutGreen{30, 127, 66};
} // namespace

class TimedModes : public test::ModeFixture {
protected:
    /// Taps a black tile every six frames until the result screen is up; answers the taps given.
    int tapUntilOver(int tapLimit = 2000) {
        int taps = 0;
        // A refused tap is not counted, yet the frames still run, so a started clock moves on to
        // its end. The tap limit stops the loop if taps go on landing and no result comes.
        while (!result() && taps < tapLimit) {
            if (tapNext()) ++taps;
            runFrames(kFramesBetweenTaps);
        }
        return taps;
    }
};

// The clock starts with the first tap, so the taps fall at 0.0, 0.1 and so on up to 9.9 s: a
// hundred of them. The hundred-and-first can land only if the frame at 10.0 s still takes it.
TEST_F(TimedModes, TenSecondsCountTheTilesTappedFromTheFirstTap) {
    auto* zen = startMode<GameZen>(kModeTimed, 0);
    ASSERT_TRUE(zen);
    EXPECT_EQ(zen->timeLimit, 10);
    runFrames(60); // the countdown waits for the first tap
    EXPECT_EQ(zen->timeLeft, 10);
    EXPECT_FLOAT_EQ(zen->progressBar->getPercentage(), 100);
    int taps = 0;
    // Fifty taps with six frames after each use up 5 of the 10 seconds, which leaves the bar at
    // half.
    for (; taps < 50; ++taps) {
        ASSERT_TRUE(tapNext());
        runFrames(kFramesBetweenTaps);
    }
    EXPECT_NEAR(zen->progressBar->getPercentage(), 50, 1) << "the bar empties with the time";
    taps += tapUntilOver();
    ASSERT_NE(result(), nullptr);
    // Ten seconds at one tap per 0.1 s: 100 taps, give or take the one on the very last frame.
    EXPECT_GE(taps, 100);
    EXPECT_LE(taps, 101);
    EXPECT_EQ(zen->score, taps);
    EXPECT_EQ(resultScoreText(), std::to_string(taps));
    EXPECT_EQ(result()->background->getColor(), kTimeOutGreen);
    EXPECT_EQ(zen->timeLeft, 0);
    EXPECT_FLOAT_EQ(zen->progressBar->getPercentage(), 0);
    // The run must also have been stored as the best score, under the key of this mode and
    // sub-mode.
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeTimed, 0), 0), taps);
}

TEST_F(TimedModes, TimeLimitFollowsTheSubMode) {
    // Sub-modes 0 to 3 have their own limits; 9 stands for a value outside that range and gets the
    // 30 seconds of sub-mode 1.
    const struct {
        int subMode;
        float seconds;
    } cases[] = {{0, 10}, {1, 30}, {2, 60}, {3, 100}, {9, 30}};
    for (const auto& c : cases) {
        auto* zen = startMode<GameZen>(kModeTimed, c.subMode);
        ASSERT_TRUE(zen);
        EXPECT_EQ(zen->timeLimit, c.seconds) << c.subMode;
        EXPECT_EQ(zen->timeLeft, c.seconds) << c.subMode;
    }
}

TEST_F(TimedModes, TheScoreLabelCountsTilesWithTwoDigits) {
    auto* zen = startMode<GameZen>(kModeTimed, 1);
    ASSERT_TRUE(zen);
    EXPECT_EQ(*zen->scoreLabel->getDumpText(), "00");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tapNext());
        runFrames(kFramesBetweenTaps);
    }
    EXPECT_EQ(*zen->scoreLabel->getDumpText(), "03");
}

TEST_F(TimedModes, TimeOutNoticeBlinksThreeTimesWhereTheScoreWas) {
    auto* zen = startMode<GameZen>(kModeTimed, 0);
    ASSERT_TRUE(zen);
    ASSERT_TRUE(tapNext());
    // 0.2 s are twelve frames, so the fifteen run next carry the clock past zero without playing
    // out the whole ten seconds. The tap before is needed because the countdown stands still until
    // then.
    zen->timeLeft = 0.2f;
    runFrames(15);
    ASSERT_NE(result(), nullptr);
    ASSERT_NE(zen->timeOutLabel, nullptr);
    EXPECT_EQ(*zen->timeOutLabel->getDumpText(), "Time Out");
    EXPECT_FALSE(zen->scoreLabel->isVisible());
    // The two labels may hang under different parents, so their positions are compared in world
    // space.
    const Vec2 scoreAt = zen->scoreLabel->getParent()->convertToWorldSpace(zen->scoreLabel->getPosition());
    EXPECT_EQ(zen->timeOutLabel->getParent()->convertToWorldSpace(zen->timeOutLabel->getPosition()), scoreAt);
    EXPECT_EQ(zen->timeOutLabel->getColor(), zen->scoreLabel->getColor());
    EXPECT_TRUE(zen->timeOutLabel->isShadowEnabled());
    // Count the dark spells of the blink over its 0.6 s.
    int hiddenSpells = 0;
    // Starts as visible so that a notice already dark in the first frame looked at counts as a
    // spell.
    bool wasVisible = true;
    // 45 frames are 0.75 s, longer than the blink, so the loop also sees the notice settle as
    // visible.
    for (int frame = 0; frame < 45; ++frame) {
        runFrames(1);
        const bool visible = zen->timeOutLabel->isVisible();
        // Only the change from visible to hidden counts; a dark spell lasting several frames is
        // still one.
        if (wasVisible && !visible) ++hiddenSpells;
        wasVisible = visible;
    }
    EXPECT_EQ(hiddenSpells, 3);
    EXPECT_TRUE(zen->timeOutLabel->isVisible());
    // A retry hides the notice again.
    result()->again(nullptr);
    EXPECT_FALSE(zen->timeOutLabel->isVisible());
    EXPECT_TRUE(zen->scoreLabel->isVisible());
    // The retry must also give back the full limit, not the zero the last run ended on.
    EXPECT_EQ(zen->timeLeft, 10);
}

TEST_F(TimedModes, AWhiteTapEndsEitherModeInRedWithTheTilesSoFar) {
    for (GameMode mode : {kModeTimed, kModeRelay}) {
        SCOPED_TRACE(MODE_NAMES[mode]);
        auto* zen = startMode<GameZen>(mode, 0);
        ASSERT_TRUE(zen);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(tapNext());
            runFrames(kFramesBetweenTaps);
        }
        // The wrong tap goes to the row due next, after four good ones; it adds nothing, so the
        // result reads 4.
        ASSERT_TRUE(tapWorld(worldOf(whiteOfActiveRow())));
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(result()->background->getColor(), TILE_COLORS[3]);
        EXPECT_EQ(resultScoreText(), "4");
        EXPECT_EQ(zen->timeOutLabel, nullptr) << "no time-out notice";
        // Read after the result is up; half a second of further frames must not change it.
        const float left = zen->timeLeft;
        runFrames(30);
        EXPECT_EQ(zen->timeLeft, left) << "the countdown stops with the game";
    }
}

// Relay -------------------------------------------------------------------------------------------------------

class RelayMode : public TimedModes {
protected:
    // The base set-up comes first because startMode works on the fixture's state. A failed
    // assertion here keeps the test body from running, so the tests can use relay unchecked.
    // Sub-mode 3 is passed on purpose: the first test shows that the board takes 1 all the same.
    void SetUp() override {
        TimedModes::SetUp();
        relay = startMode<GameRelay>(kModeRelay, 3);
        ASSERT_TRUE(relay);
    }
    // Each tap is followed by its six frames, so n taps also take n tenths of a second off a
    // running clock.
    void tapTimes(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(tapNext());
            runFrames(kFramesBetweenTaps);
        }
    }
    GameRelay* relay = nullptr;
};

TEST_F(RelayMode, StartsAtTenSecondsInGreenWithAnEmptyBar) {
    EXPECT_EQ(relay->timeLimit, 10);
    EXPECT_EQ(relay->subMode, 1) << "built with 1 whatever the sub-mode";
    EXPECT_EQ(*relay->scoreLabel->getDumpText(), "10.000");
    EXPECT_EQ(relay->scoreLabel->getColor(), Color3B(0, 255, 0));
    EXPECT_TRUE(relay->progressBar->isVisible());
    EXPECT_FLOAT_EQ(relay->progressBar->getPercentage(), 0);
    EXPECT_EQ(*relay->refillLabel->getDumpText(), "10\"");
    EXPECT_FALSE(relay->refillLabel->isVisible());
}

TEST_F(RelayMode, TheFiftiethTileRefillsTheClockToTenAndRestartsTheBar) {
    // The bar shows the share of the current fifty-tile segment: 49 of 50 is 98 %. These taps cost
    // 4.9 s, so the clock has not run out yet.
    tapTimes(49);
    EXPECT_NEAR(relay->progressBar->getPercentage(), 98, 1e-3);
    EXPECT_EQ(relay->timeOutLabel, nullptr);
    // With 0.2 s gone, about 0.1 s is left at the fiftieth tap. A refill that added its ten
    // seconds would give about 10.1, which the exact comparison with 10 would catch.
    relay->timeLeft = 0.3f;
    runFrames(12); // the last slide ends; 0.2 s of the countdown go by
    ASSERT_TRUE(tapNext());
    EXPECT_EQ(relay->score, 50);
    EXPECT_EQ(relay->timeLeft, 10) << "set back to the limit, not added to";
    EXPECT_FLOAT_EQ(relay->progressBar->getPercentage(), 0);
    EXPECT_TRUE(relay->refillLabel->isVisible());
    EXPECT_FLOAT_EQ(relay->refillLabel->getPositionY(), relay->getContentSize().height * 0.75f);
    // Half a second in, the notice must have climbed more than 25 units from its start at three
    // quarters of the height and be fading; 40 frames later it is hidden.
    runFrames(30);
    EXPECT_GT(relay->refillLabel->getPositionY(), relay->getContentSize().height * 0.75f + 25);
    EXPECT_LT(relay->refillLabel->getOpacity(), 200);
    runFrames(40);
    EXPECT_FALSE(relay->refillLabel->isVisible());
    EXPECT_EQ(result(), nullptr);
    // Without a second refill about 3.9 s would be left here: 10 less 70 frames and 49 tap gaps.
    // More than 9 therefore proves that tile 100 refilled the clock too.
    tapTimes(50);
    EXPECT_GT(relay->timeLeft, 9) << "and again at the hundredth";
}

// After the wrong tap the score is still 50, a multiple of the segment length. A refill that
// looked at the score alone would fire again on a run that has just ended.
TEST_F(RelayMode, AWrongTapRightAfterASegmentDoesNotRefill) {
    tapTimes(50);
    runFrames(70); // the refill notice has gone
    ASSERT_FALSE(relay->refillLabel->isVisible());
    // Lowered so that a refill to 10 would be visible, since the clock is otherwise still close to
    // full.
    relay->timeLeft = 3;
    ASSERT_TRUE(tapWorld(worldOf(whiteOfActiveRow())));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(relay->timeLeft, 3);
    EXPECT_FALSE(relay->refillLabel->isVisible());
}

TEST_F(RelayMode, TheTimeReadsGreenThenYellowAtFiveSecondsThenRed) {
    // From full to half, red rises while green stays at 255; from half to zero, green falls while
    // red stays. At 0.75 red is 0.25 * 2 * 255 = 127.5, cut to 127. Fractions beyond 0 and 1 take
    // the colour of the nearer end.
    const struct {
        float fraction;
        Color3B colour;
    } cases[] = {{1.0f, {0, 255, 0}}, {0.75f, {127, 255, 0}}, {0.5f, {255, 255, 0}},
                 {0.25f, {255, 127, 0}}, {0.0f, {255, 0, 0}}, {1.5f, {0, 255, 0}}, {-1.0f, {255, 0, 0}}};
    for (const auto& c : cases) EXPECT_EQ(GameRelay::timeColour(c.fraction), c.colour) << c.fraction;

    ASSERT_TRUE(tapNext());
    // Three frames take off 0.05 s and leave about 5.0 of 10, the yellow midpoint; green may
    // already have dropped a little.
    relay->timeLeft = 5.05f;
    runFrames(3);
    EXPECT_EQ(*relay->scoreLabel->getDumpText(), GameLayer::timeToCStr(relay->timeLeft));
    const Color3B half = relay->scoreLabel->getColor();
    EXPECT_EQ(half.r, 255);
    EXPECT_GE(half.g, 250);
    // Six seconds of frames outlast the five that are left, so the clock runs out by itself.
    runFrames(6 * 60);
    ASSERT_NE(result(), nullptr) << "time out";
    EXPECT_EQ(result()->background->getColor(), kTimeOutGreen);
    EXPECT_EQ(relay->scoreLabel->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(*relay->scoreLabel->getDumpText(), "0.000");
    ASSERT_NE(relay->timeOutLabel, nullptr);
    EXPECT_TRUE(relay->timeOutLabel->isVisible());
}

// Pixels ------------------------------------------------------------------------------------------------------

// The bar's picture is narrower than the screen, so its texture coordinates must be clamped to the picture:
// the renderer refuses coordinates outside it, which once hid the bar beyond 37.5 % and, in the same batch,
// the result screen's background.
TEST_F(TimedModes, TheCountdownBarIsDrawnAtEveryLength) {
    auto* zen = startMode<GameZen>(kModeTimed, 0);
    ASSERT_TRUE(zen);
    zen->progressBar->setVisible(true);
    const int top = 1, width = surface_->w;
    for (float percent : {10.0f, 50.0f, 90.0f}) {
        // No tile has been tapped, so the countdown stands still and the percentage set here is
        // the one drawn.
        SCOPED_TRACE(percent);
        zen->progressBar->setPercentage(percent);
        zen->progressBar->getSprite()->setColor({255, 0, 0});
        runFrames(1);
        // Samples four pixels to either side of the bar's end, which leaves room for a soft or
        // rounded edge. On a surface 640 wide at 50 % they are columns 316 and 324.
        const int inside = static_cast<int>(width * percent / 100) - 4, outside = static_cast<int>(width * percent / 100) + 4;
        EXPECT_EQ(test::rgb(pixel(inside, top)), "255,0,0");
        EXPECT_NE(test::rgb(pixel(outside, top)), "255,0,0");
    }
}

TEST_F(TimedModes, TheResultBackgroundCoversTheFrameAfterAWhiteTapWithALongBar) {
    auto* zen = startMode<GameZen>(kModeTimed, 0);
    ASSERT_TRUE(zen);
    ASSERT_TRUE(tapNext());
    runFrames(kFramesBetweenTaps);
    // Puts the bar at a length well beyond the one that used to spoil the batch, just before the
    // result appears.
    zen->progressBar->setPercentage(90);
    ASSERT_TRUE(tapWorld(worldOf(whiteOfActiveRow())));
    ASSERT_NE(result(), nullptr);
    runFrames(120); // shown after 0.75 s, grown in by then
    const Color3B red = TILE_COLORS[3];
    // Written in the "r,g,b" form that test::rgb gives, so the two texts can be compared.
    const std::string background = std::to_string(red.r) + "," + std::to_string(red.g) + "," + std::to_string(red.b);
    const int w = surface_->w, h = surface_->h;
    // Four points near the corners and one in the middle close to the top: a background that is
    // missing, too small or off centre fails at one or more of them.
    for (auto [x, y] : {std::pair{2, 8}, {w - 3, 8}, {2, h - 3}, {w - 3, h - 3}, {w / 2, h / 20}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(test::rgb(pixel(x, y)), background);
    }
}
