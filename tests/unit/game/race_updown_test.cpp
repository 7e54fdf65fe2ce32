// Race's levels and carried clock, UpDown's swinging speed and DISCO colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/Sharer.h"
#include "TileModeFixture.h"
#include "game/AutoPlayer.h"
#include "game/GameRace.h"
#include "game/GameUpDown.h"
#include "input/EventListener.h"
#include "storage/KeyValueStore.h"
#include "game/GameMode.h"

using namespace eng;

class LevelledBoard : public test::TileModeFixture {
protected:
    GameRace* race() { return static_cast<GameRace*>(board_); }
    /// Past the banner, so touches count.
    GameRace* makeRace() {
        auto* b = make<GameRace>(kModeRace);
        step(60 * 2 + 10);
        return b;
    }
    /// Taps the level's tiles one by one, letting each step slide.
    void tapTiles(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(tapNext()) << "tile " << i;
            step(10);
        }
    }
    std::string text(Label* label) { return *label->getDumpText(); }
};

TEST_F(LevelledBoard, RaceIgnoresTapsWhileTheBannerShows) {
    auto* b = make<GameRace>(kModeRace);
    EXPECT_TRUE(b->banner->isVisible());
    Sprite* first = b->getTouchableTile(0);
    tap(worldOf(first));
    EXPECT_EQ(b->score, 0);
    EXPECT_FALSE(b->started);
    step(60 * 2 + 10); // 0.3 s in, 1.5 s, 0.3 s out
    EXPECT_FALSE(b->banner->isVisible());
    EXPECT_TRUE(b->topBar->isVisible());
    tap(worldOf(b->getTouchableTile(0)));
    EXPECT_EQ(b->score, 1);
    EXPECT_TRUE(b->started);
}

TEST_F(LevelledBoard, RaceLevelOneDoneGoesToLevelTwoWithTheTimeLeftCarried) {
    auto* b = makeRace();
    EXPECT_EQ(b->target, 30);
    tapTiles(29);
    EXPECT_EQ(text(b->countLabel), "29");
    const float left = b->timeLeft;
    tapTiles(1);
    step(20);
    EXPECT_EQ(b->level, 2);
    EXPECT_EQ(b->target, 40);
    EXPECT_EQ(b->score, 0);
    EXPECT_EQ(b->totalTiles, 30);
    EXPECT_FALSE(b->started) << "the next level waits for its first tap";
    EXPECT_NEAR(b->carriedTime, left, 0.2f);
    EXPECT_NEAR(b->levelTime, 10 + b->carriedTime, 1e-4);
    EXPECT_EQ(text(b->countLabel), "0");
    EXPECT_EQ(text(b->bannerLevelLabel), "LEVEL 2");
    EXPECT_EQ(text(b->bannerTargetLabel), "TARGET: 40");
    EXPECT_TRUE(b->banner->isVisible());
    ASSERT_NE(b->finishBlock, nullptr);
    EXPECT_FLOAT_EQ(b->finishBlock->getPositionY(), 41 * b->tileSize.height);

    // The result counts the tiles of every level.
    step(60 * 2 + 10);
    tapTiles(3);
    tapWorld(worldOf(whiteOfActiveRow()));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultScoreText(), "33");
    EXPECT_EQ(resultColour(), TILE_COLORS[3]);
}

TEST_F(LevelledBoard, RaceCarriedTimeAndItsBanner) {
    struct Case {
        float timeLeft;
        float carried;
        const char* bonus;
    };
    // Below zero: the clock ran on through the last slide; that is no debt for the next level.
    for (const Case& c : {Case{2.5f, 2.5f, " +2.50s"}, Case{-0.05f, 0, " +0.00s"}, Case{0, 0, " +0.00s"}}) {
        auto* b = makeRace();
        // Setting the clock and calling nextLevel() directly gives exact values without tapping
        // through a level. At -0.05 the carried time is held at 0, so the level still gets its
        // full 10 s.
        b->timeLeft = c.timeLeft;
        b->nextLevel();
        EXPECT_FLOAT_EQ(b->carriedTime, c.carried) << c.timeLeft;
        EXPECT_FLOAT_EQ(b->levelTime, 10 + c.carried) << c.timeLeft;
        EXPECT_EQ(text(b->bannerBonusLabel), c.bonus) << c.timeLeft;
    }
}

TEST_F(LevelledBoard, RaceTimeOutEndsOnTheLowestTile) {
    makeRace();
    tapTiles(2);
    step(60 * 10);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultScoreText(), "2");
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeRace, 0), 0), 2);
}

TEST_F(LevelledBoard, UpDownSpeedSwingsBetweenTenAndTwentyFiveAllGameLong) {
    auto* b = make<GameUpDown>(kModeUpDown, 0);
    AutoPlayer player;
    float lowest = 100, highest = 0;
    int turns = 0;
    bool rising = true;
    for (int i = 0; i < 60 * 14 && !b->gameOver; ++i) {
        player.step();
        step(1);
        if (!b->started) continue;
        lowest = std::min(lowest, b->currentSpeed);
        highest = std::max(highest, b->currentSpeed);
        turns += b->speedingUp != rising;
        rising = b->speedingUp;
    }
    EXPECT_FALSE(b->gameOver) << "the bot keeps up at every speed";
    EXPECT_FLOAT_EQ(lowest, 10);
    EXPECT_FLOAT_EQ(highest, 25);
    EXPECT_GE(turns, 4) << "about 188 frames a half swing";
}

TEST_F(LevelledBoard, UpDownDiscoRecoloursBlackTilesTenTimesASecond) {
    struct Shown {
        Sprite* tile;
        Vec2 at;
        Color3B colour;
    };
    for (int sub : {0, 1}) {
        auto* b = make<GameUpDown>(kModeUpDown, sub);
        AutoPlayer player;
        for (int i = 0; i < 60 && !b->started; ++i) {
            player.step();
            step(1);
        }
        ASSERT_TRUE(b->started);
        // A blink is a frame that recolours black tiles that stayed where they were: with every black tile
        // of the board drawn again, a blink that keeps all their colours is too rare to count.
        int blinks = 0;
        for (int i = 0; i < 180 && !b->gameOver; ++i) {
            std::vector<Shown> before;
            for (Sprite* tile : b->activeTiles)
                if (tile->getTag() == kTileBlack) before.push_back({tile, tile->getPosition(), tile->getColor()});
            player.step();
            step(1);
            const bool blinked = std::any_of(before.begin(), before.end(), [](const Shown& s) {
                return s.tile->getTag() == kTileBlack && s.tile->getPosition() == s.at &&
                       !(s.tile->getColor() == s.colour);
            });
            if (!blinked) continue;
            ++blinks;
            for (Sprite* tile : b->activeTiles) {
                if (tile->getTag() != kTileBlack) continue;
                EXPECT_NE(std::find(std::begin(BLINK_COLORS), std::end(BLINK_COLORS), tile->getColor()),
                          std::end(BLINK_COLORS));
            }
        }
        ASSERT_FALSE(b->gameOver);
        if (sub == 0) {
            EXPECT_EQ(blinks, 0);
        } else {
            // 3 s: 30 blinks, the first perhaps a frame late (a blink every 7th frame would make 25).
            EXPECT_GE(blinks, 29);
            EXPECT_LE(blinks, 30);
        }
    }
}

TEST_F(LevelledBoard, UpDownEndsOnItsPictureWhateverEndedIt) {
    auto* b = make<GameUpDown>(kModeUpDown, 1);
    tapNext();
    tapWorld(worldOf(whiteOfActiveRow()));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(resultScoreText(), "1");
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(bestScoreKey(kModeUpDown, 1), 0), 1);
    EXPECT_TRUE(b->gameOver);
}

TEST_F(LevelledBoard, TheBannerRowStaysInsideTheBannerInATallFace) {
    // Arabic's face is taller than the Latin one: twice its level label's height would put the row below
    // the banner, over the board's start tile.
    LocalizedString* strings = Sharer::shareApp()->shareLocalizedString();
    for (int language : {0, 13}) {
        SCOPED_TRACE(language);
        strings->changeLanguage(language);
        auto* b = make<GameRace>(kModeRace);
        Node* row = b->bannerTimeLabel->getParent();
        // The row's position is taken as its middle, so half the label's height below it is the
        // row's lower edge. That may pass the banner's bottom at 0 by half a unit at most.
        const float half = 0.5f * b->bannerTimeLabel->getContentSize().height;
        EXPECT_GE(row->getPositionY() - half, -0.5f);
        if (language == 0) {
            EXPECT_FLOAT_EQ(row->getPositionY(), b->bannerLevelLabel->getPositionY() - 2 * b->bannerLevelLabel->getContentSize().height);
        }
    }
    // The strings object is shared by the whole app, so the language must be put back for the
    // tests that follow.
    strings->changeLanguage(0);
}
