// TrueColor: targets, the coloured rows, the switch and its countdown, retry and the retag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameColors.h"
#include "math/Random.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

using namespace eng;

namespace {
// Plain background colour of a tile; the tests below tell a coloured tile from an empty one by
// comparing against it.
constexpr Color3B kWhite{245, 245, 245};
constexpr Color3B kRed{252, 62, 57};
} // namespace

class TrueColorBoard : public test::TileModeFixture {
protected:
    GameColors* colors() { return static_cast<GameColors*>(board_); }
    bool isTarget(Color3B c) {
        return std::any_of(colors()->targetColors.begin(), colors()->targetColors.end(),
                           [c](int i) { return BLINK_COLORS[i] == c; });
    }
    std::string label(Label* l) { return l->isVisible() ? *l->getDumpText() : std::string("hidden"); }
    /// Plays with the bot until `done` holds or the frames run out; answers the frames played.
    template <class Done>
    int playUntil(AutoPlayer& player, int limit, Done done) {
        int frame = 0;
        for (; frame < limit && !done(); ++frame) {
            player.step();
            step(1);
        }
        return frame;
    }
};

TEST_F(TrueColorBoard, TargetsAndRowsPerSubMode) {
    for (int sub = 0; sub < 4; ++sub) {
        auto* b = make<GameColors>(kModeTrueColor, sub);
        // Sub-modes 1 and 3 play with two targets, 0 and 2 with one.
        const size_t targets = (sub == 1 || sub == 3) ? 2 : 1;
        ASSERT_EQ(b->targetColors.size(), targets) << sub;
        if (targets == 2) {
            EXPECT_NE(b->targetColors[0], b->targetColors[1]);
        }
        // The left indicator appears just for a pair of targets. The right one shows the last
        // target, which with a single target is also the first.
        EXPECT_EQ(b->leftIndicator->isVisible(), targets == 2) << sub;
        EXPECT_EQ(b->rightIndicator->getColor(), BLINK_COLORS[b->targetColors.back()]) << sub;
        // The first row to tap always holds the first target.
        Sprite* first = firstWithTag(1, kTileBlack);
        ASSERT_NE(first, nullptr) << sub;
        EXPECT_EQ(first->getColor(), BLINK_COLORS[b->targetColors[0]]);
        while (rowCount() < 80) b->newRow();
        // Starts at row 2 because row 1 has its own rule, checked above. The board is first grown
        // to at least 80 rows, which gives the random choice of colours room to go wrong.
        for (int r = 2; r < rowCount(); ++r) {
            int coloured = 0;
            for (Sprite* tile : row(r)) {
                if (tile->getColor() == kWhite) {
                    EXPECT_EQ(tile->getTag(), kTileWhite);
                    continue;
                }
                ++coloured;
                // The tag must agree with the colour in both directions: a target colour is
                // touchable, and another colour is tagged as something else.
                EXPECT_EQ(tile->getTag() == kTileBlack, isTarget(tile->getColor())) << "sub " << sub << " row " << r;
            }
            EXPECT_EQ(coloured, 1) << "sub " << sub << " row " << r;
        }
    }
}

TEST_F(TrueColorBoard, EndsOnRedForAWrongTileAndOnTheSubModesColourForAMissedTarget) {
    const Color3B missColours[4] = {{26, 159, 232}, {240, 142, 40}, {252, 46, 104}, {210, 39, 233}};
    for (int sub = 0; sub < 4; ++sub) {
        make<GameColors>(kModeTrueColor, sub);
        tap(at(firstWithTag(1, kTileBlack)));
        for (int frame = 0; frame < 900 && !result(); ++frame) step(1);
        ASSERT_NE(result(), nullptr) << sub;
        EXPECT_EQ(resultColour(), missColours[sub]) << sub;
    }
    // A tap on a coloured tile that is not a target, or on white while no target is on the board.
    auto* b = make<GameColors>(kModeTrueColor, 0);
    Sprite* other = firstWithTag(2, kTileWhite);
    b->targetColors.assign(1, 0);
    for (Sprite* tile : b->activeTiles) tile->setTag(tile->getTag() == kTileBlack ? kTileWhite : tile->getTag());
    ASSERT_EQ(b->getTouchableTile(0), nullptr);
    tap(at(other));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultColour(), kRed);
}

TEST_F(TrueColorBoard, TheSwitchCountsDownThreeTwoOneAndRetagsTheBoard) {
    for (int sub : {2, 3}) {
        auto* b = make<GameColors>(kModeTrueColor, sub);
        b->acceleration = 0; // this is about the clock, not about keeping up
        AutoPlayer player;
        // The bot's first tap starts the clock. Waiting for it here keeps the frames before the
        // start out of the measured quiet time.
        ASSERT_EQ(playUntil(player, 120, [b] { return b->started; }) < 120, true);
        const int quiet = playUntil(player, 400, [b] { return b->switchPending; });
        // Three seconds are 180 frames; the tolerance of 0.05 s allows 3 frames either way.
        EXPECT_NEAR(quiet / 60.0, 3.0, 0.05) << sub;
        EXPECT_EQ(label(b->rightCountLabel), "3");
        EXPECT_EQ(label(b->leftCountLabel), sub == 3 ? "3" : "hidden");
        const std::vector<int> before = b->targetColors;
        std::vector<std::string> seen;
        // The observer notes the label when it differs from the last one noted, and does so before
        // it tests for the end. That is why the final "hidden" still enters the list in the very
        // call that stops the loop.
        const int countdown = playUntil(player, 400, [&] {
            if (seen.empty() || seen.back() != label(b->rightCountLabel)) seen.push_back(label(b->rightCountLabel));
            return !b->switchPending;
        });
        EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "hidden"})) << sub;
        EXPECT_NEAR(countdown / 60.0, 3.0, 0.05) << sub;
        EXPECT_EQ(b->targetColors.size(), before.size());
        EXPECT_EQ(b->rightIndicator->getColor(), BLINK_COLORS[b->targetColors.back()]);
        // Every coloured tile on the screen is now touchable exactly when it shows a new target.
        for (Sprite* tile : b->activeTiles) {
            // Skips plain tiles and tiles whose upper edge, half a tile height above their
            // position, is already below the screen: a switch leaves those alone.
            if (tile->getColor() == kWhite || b->convert(tile->getPosition()).y + 0.5f * b->tileSize.height < 0) continue;
            EXPECT_EQ(tile->getTag() == kTileBlack, isTarget(tile->getColor())) << sub;
        }
        // And it goes on switching, cycle after cycle.
        int switches = 0;
        bool wasPending = false;
        // One cycle is 3 s quiet and 3 s countdown, or 360 frames. Three cycles take 1080 frames
        // and 30 are spare, so 1110 frames hold three switches and end well before a fourth at
        // 1440.
        playUntil(player, 6 * 60 * 3 + 30, [&] {
            // A switch is counted where switchPending falls from true to false, the frame in which
            // the countdown ends.
            if (wasPending && !b->switchPending) ++switches;
            wasPending = b->switchPending;
            return false;
        });
        EXPECT_FALSE(b->gameOver) << sub;
        EXPECT_EQ(switches, 3) << sub;
    }
}

TEST_F(TrueColorBoard, ARetryStopsTheSwitchOfThePreviousRun) {
    auto* b = make<GameColors>(kModeTrueColor, 2);
    AutoPlayer player;
    playUntil(player, 400, [b] { return b->switchPending; });
    ASSERT_TRUE(b->switchPending);
    tap(at(firstWithTag(rowCount() - 1, kTileWhite), 0, 0)); // the top row: a wrong tap ends the run
    ASSERT_NE(result(), nullptr);
    result()->removeFromParent();
    b->reload();
    const std::vector<int> targets = b->targetColors;
    step(5 * 60); // the new run waits for its first tap
    EXPECT_EQ(b->targetColors, targets);
    EXPECT_FALSE(b->switchPending);
    EXPECT_EQ(label(b->rightCountLabel), "hidden");
    for (Sprite* tile : row(0)) EXPECT_EQ(tile->getTag(), kTileStart);
    tap(at(firstWithTag(1, kTileBlack)));
    EXPECT_EQ(b->score, 1);
    EXPECT_FALSE(b->gameOver);
}

TEST_F(TrueColorBoard, ASwitchLeavesRowsBelowTheScreenAlone) {
    auto* b = make<GameColors>(kModeTrueColor, 2);
    const float h = b->tileSize.height;
    b->tileNode->getParent()->setPositionY(-2.2f * h); // row 1 has left the screen, row 2 has not
    Sprite* below = firstWithTag(1, kTileBlack);
    Sprite* onScreen = row(2)[0];
    // Both tiles get the same tag and colour, which leaves their place relative to the screen edge
    // as the one difference that can decide the outcome.
    below->setTag(kTileWhite);
    below->setColor(BLINK_COLORS[4]);
    onScreen->setTag(kTileWhite);
    onScreen->setColor(BLINK_COLORS[4]);
    b->targetColors.assign(1, 4);
    // Called directly, so the retagging is tested without the clock or the bot moving the rows.
    b->changeTouchableColor();
    EXPECT_EQ(below->getTag(), kTileWhite) << "a tile the player never saw must not become one to miss";
    EXPECT_EQ(onScreen->getTag(), kTileBlack);
}

TEST_F(TrueColorBoard, TargetIndicatorsAreDrawnAsCircles) {
    auto* b = make<GameColors>(kModeTrueColor, 1); // two targets
    step(60);                                     // their entrance is over
    runFrames(1);
    const float sx = Director::instance().getScaleX(), sy = Director::instance().getScaleY();
    auto colourAt = [&](Vec2 design) {
        return pixel(static_cast<int>(design.x * sx), static_cast<int>(surface_->h - design.y * sy));
    };
    auto near = [](SDL_Color c, Color3B want) {
        return std::abs(c.r - want.r) < 8 && std::abs(c.g - want.g) < 8 && std::abs(c.b - want.b) < 8;
    };
    for (Scale9Sprite* indicator : {b->leftIndicator, b->rightIndicator}) {
        const Vec2 low = indicator->convertToWorldSpace({0, 0});
        const Vec2 high = indicator->convertToWorldSpace({indicator->getContentSize().width, indicator->getContentSize().height});
        const Vec2 centre = (low + high) * 0.5f;
        const Color3B colour = indicator->getColor();
        EXPECT_TRUE(near(colourAt(centre + Vec2{0, -20}), colour)) << "inside the circle";
        // 6 units in from each corner along the diagonal: inside a rounded square, outside a circle.
        for (Vec2 corner : {low, high, Vec2{low.x, high.y}, Vec2{high.x, low.y}}) {
            const Vec2 inward{corner.x < centre.x ? 6.0f : -6.0f, corner.y < centre.y ? 6.0f : -6.0f};
            EXPECT_FALSE(near(colourAt(corner + inward), colour)) << corner.x << "," << corner.y;
        }
    }
}

TEST_F(TrueColorBoard, ATileTappedBeforeASwitchTakesNoFurtherTap) {
    auto* b = make<GameColors>(kModeTrueColor, 2);
    Sprite* tapped = firstWithTag(1, kTileBlack);
    ASSERT_NE(tapped, nullptr);
    tap(at(tapped));
    ASSERT_EQ(b->score, 1);
    ASSERT_EQ(tapped->getTag(), kTileTapped);
    // New targets, as the switch deals them: none of them the tapped tile's pale colour.
    b->targetColors.assign(1, (b->targetColors.front() + 1) % static_cast<int>(std::size(BLINK_COLORS)));
    b->changeTouchableColor();
    EXPECT_EQ(tapped->getTag(), kTileTapped);
    tap(at(tapped));
    EXPECT_FALSE(b->gameOver) << "a second tap on a tapped tile is no wrong tap";
    EXPECT_EQ(b->score, 1);
}

TEST_F(TrueColorBoard, TheTargetsSwitchEverySixSecondsOfGameTimeAtEveryRate) {
    // Each switch keeps what its frame ran past the cycle: a cycle one frame long adds a frame per switch,
    // and after a minute the countdown shows other digits at each refresh rate.
    for (const double hz : {60.0, 90.0, 120.0, 144.0}) {
        auto* b = make<GameColors>(kModeTrueColor, 3);
        b->acceleration = 0; // about the clock, not about keeping up
        AutoPlayer player;
        const float dt = static_cast<float>(1 / hz);
        std::vector<double> switches;
        double time = 0;
        bool wasPending = false;
        for (int frame = 0; frame < 62 * hz && switches.size() < 9 && !b->gameOver; ++frame) {
            player.step();
            Director::instance().stepLogic(dt);
            AutoreleasePool::instance().drain();
            time += dt;
            if (wasPending && !b->switchPending) switches.push_back(time);
            wasPending = b->switchPending;
        }
        ASSERT_EQ(switches.size(), 9u) << hz << " Hz";
        for (size_t k = 1; k < switches.size(); ++k)
            EXPECT_NEAR(switches[k] - switches[0], 6.0 * static_cast<double>(k), 1 / hz + 1e-4) << hz << " Hz, switch " << k;
    }
}

TEST_F(TrueColorBoard, TargetsAndTileColoursDoNotHangOnWhenOtherDrawsFall) {
    // A tap or a shake falls a frame earlier or later at another refresh rate; the colours a run deals
    // must come out the same however other draws of the shared source interleave with them.
    auto deal = [this](bool drawBetween) {
        Random::shared().reseed(5);
        auto* b = make<GameColors>(kModeTrueColor, 3);
        std::vector<Color3B> colours;
        std::vector<int> targets = b->targetColors;
        for (int r = 0; r < 30; ++r) {
            if (drawBetween) Random::shared().next();
            b->newRow();
            if (r % 10 == 9) {
                if (drawBetween) Random::shared().next();
                b->genTouchableColor(2);
                targets.insert(targets.end(), b->targetColors.begin(), b->targetColors.end());
            }
        }
        for (Sprite* tile : b->activeTiles)
            if (!(tile->getColor() == kWhite)) colours.push_back(tile->getColor());
        return std::make_pair(colours, targets);
    };
    const auto plain = deal(false);
    const auto interleaved = deal(true);
    EXPECT_EQ(plain.first, interleaved.first);
    EXPECT_EQ(plain.second, interleaved.second);
}
