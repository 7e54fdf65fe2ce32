/*
 * Checks the result screen that closes a game: score and best texts, stored bests, the rhythm of
 * ads, the menus, sharing and layout. Most tests build a screen on its own with finish(), and
 * since each call counts as a finished game, later calls in a test meet the best that earlier ones
 * stored. Tests of the buttons and of the restart instead end a real board in a running scene and
 * find the screen through resultTag. Calls to Java are caught by handlers that write into local
 * variables of the test, so the handlers have to be cleared before the test returns.
 */
#include <gtest/gtest.h>

#include <climits>

#include <filesystem>

#include "GameFixture.h"
#include "GameOver.h"
#include "Helper/Share/NativeUtils.h"
#include "JniRegistry.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "game/GameLayer.h"
#include "input/EventDispatcher.h"
#include "text/Label.h"
#include "text/Utf8.h"
#include "ui/Menu.h"
#include "game/GameMode.h"

using namespace eng;

class ResultScreen : public test::GameFixture {
protected:
    // Takes the score in the mode's own unit, such as thousandths of a second. The screen is not
    // attached to any scene, so a test that needs one adds it itself.
    GameOver* finish(GameMode mode, int subMode, int score) {
        GameOver* screen = GameOver::create(mode, subMode);
        screen->initBackground(Color3B{10, 20, 30});
        screen->initScore(score);
        return screen;
    }
    static std::string text(Label* label) { return label ? label->getString() : std::string("<none>"); }
    // The odd default tells "nothing stored" apart from a stored 0.
    int stored(const std::string& key) { return KeyValueStore::instance().getIntegerForKey(key, -12345); }
};

TEST_F(ResultScreen, ScoreTextFollowsTheModesDivisor) {
    // Timed modes count in thousandths: 12345 becomes 12.345, and 75500 is 75.5 seconds, shown in
    // minutes. The arcade score is a plain count.
    EXPECT_EQ(text(finish(kModeClassic, 0, 12345)->scoreLabel), "12.345");
    EXPECT_EQ(text(finish(kModeArcade, 0, 87)->scoreLabel), "87");
    EXPECT_EQ(text(finish(kModeSpeed, 0, 75500)->scoreLabel), "01:15.50");
}

TEST_F(ResultScreen, BestScoreSequenceOfALowerIsBetterMode) {
    struct Game {
        int score;
        const char* bestLine;
        int storedAfter;
    } games[] = {
        {20000, "NEW BEST", 20000},
        {25000, "best:  20.000", 20000},
        {15000, "NEW BEST", 15000},
        {-1, "best:  15.000", 15000},
    };
    for (const Game& g : games) {
        GameOver* screen = finish(kModeClassic, 1, g.score);
        EXPECT_EQ(text(screen->bestLabel), g.bestLine) << g.score;
        EXPECT_EQ(stored(bestScoreKey(kModeClassic, 1)), g.storedAfter) << g.score;
    }
    EXPECT_EQ(text(finish(kModeClassic, 1, -1)->scoreLabel), "Failed!");
    // What was flushed survives a reload of the store.
    KeyValueStore::instance().reloadForTesting();
    EXPECT_EQ(stored(bestScoreKey(kModeClassic, 1)), 15000);
}

TEST_F(ResultScreen, NoBestLineForAZeroScoreWithNothingStored) {
    GameOver* screen = finish(kModeArcade, 0, 0);
    EXPECT_EQ(screen->bestLabel, nullptr);
    EXPECT_EQ(stored(bestScoreKey(kModeArcade, 0)), -12345);
    // Sets a best of 30, so that the lower score of 10 then has a best line to show.
    finish(kModeArcade, 0, 30);
    EXPECT_EQ(text(finish(kModeArcade, 0, 10)->bestLabel), "best:  30");
}

TEST_F(ResultScreen, NewBestCheers) {
    // Clears earlier sounds, so the last record can only come from this result.
    AudioEngine::instance().clearRecords();
    finish(kModeArcade, 1, 5);
    ASSERT_FALSE(AudioEngine::instance().getRecords().empty());
    EXPECT_EQ(AudioEngine::instance().getRecords().back().name, "cheer.m4a");
}

TEST_F(ResultScreen, EveryThirdGameAsksForAFullScreenAd) {
    std::vector<std::string> javaCalls;
    for (const char* method : {"prepareAd", "showFullScreenAd"}) {
        // The key is class, method and JNI signature; (Z)V takes one boolean and returns nothing.
        // The method name is captured by value because the loop variable moves on, the list by
        // reference so that both handlers fill the same one.
        marovel::jni::registerHandler({kNativeUtilsClassName, method, "(Z)V"}, [&javaCalls, method](const jni::Args& a) {
            javaCalls.push_back(std::string(method) + (std::get<bool>(a[0]) ? " true" : " false"));
            return jni::Value{};
        });
    }
    for (int game = 1; game <= 6; ++game) {
        javaCalls.clear();
        finish(kModeArcade, 0, game)->popupAd();
        // Games 3 and 6 show an ad, while the others only prepare one. The whole list is compared,
        // so a second call in one game would fail as well.
        const std::vector<std::string> expected{game % 3 == 0 ? "showFullScreenAd true" : "prepareAd true"};
        EXPECT_EQ(javaCalls, expected) << game;
        EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("total_played_times"), game);
    }
    // The handlers hold a reference to the local list, which ends with this test.
    marovel::jni::clearHandlers();
}

TEST_F(ResultScreen, TheGameCountAtTheTopOfIntStartsAgainInStep) {
    std::vector<std::string> javaCalls;
    for (const char* method : {"prepareAd", "showFullScreenAd"}) {
        marovel::jni::registerHandler({kNativeUtilsClassName, method, "(Z)V"}, [&javaCalls, method](const jni::Args&) {
            javaCalls.push_back(method);
            return jni::Value{};
        });
    }
    // INT_MAX - 1 is a third game; the two after it are not, the next one is.
    KeyValueStore::instance().setIntegerForKey("total_played_times", INT_MAX - 2);
    for (int game = 0; game < 4; ++game) finish(kModeArcade, 0, game)->popupAd();
    EXPECT_EQ(javaCalls, (std::vector<std::string>{"showFullScreenAd", "prepareAd", "prepareAd", "showFullScreenAd"}));
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("total_played_times"), 3);
    marovel::jni::clearHandlers();
}

TEST_F(ResultScreen, ButtonsWakeUpOnlyOnceTheScreenHasGrown) {
    GameLayer* board = GameLayer::create(kModeArcade, 0);
    Scene* scene = Scene::create();
    scene->addChild(board);
    Director::instance().runWithScene(scene);
    board->end(Color3B{1, 2, 3});
    auto* screen = dynamic_cast<GameOver*>(board->getChildByTag(board->resultTag));
    ASSERT_NE(screen, nullptr);
    auto* again = dynamic_cast<Menu*>(screen->getChildByTag(GameOver::kAgainMenuTag));
    ASSERT_NE(again, nullptr);
    // At sixty frames a second, 40 frames are about 0.67 s, still inside the wait. The next 40
    // bring it to about 1.33 s, past the 1.25 s for waiting and growing.
    runFrames(40); // 0.75 s wait
    EXPECT_FALSE(again->isEnabled());
    runFrames(40); // then 0.5 s to grow
    EXPECT_TRUE(again->isEnabled());
    EXPECT_NEAR(screen->getScale(), 1, 1e-3);
}

TEST_F(ResultScreen, AgainRestartsTheBoardAndAnnouncesIt) {
    GameLayer* board = GameLayer::create(kModeArcade, 0);
    Scene* scene = Scene::create();
    scene->addChild(board);
    Director::instance().runWithScene(scene);
    int reloads = 0;
    void* announced = nullptr;
    Director::instance().getEventDispatcher().addCustomEventListener("GameReload", [&](EventCustom* e) {
        // Counted rather than flagged, so that a second announcement would be noticed.
        ++reloads;
        announced = e->getUserData();
    });
    board->end(Color3B{1, 2, 3});
    auto* screen = dynamic_cast<GameOver*>(board->getChildByTag(board->resultTag));
    ASSERT_NE(screen, nullptr);
    // The board drops the result screen during this call, so the pointer must not be used
    // afterwards.
    screen->again(nullptr);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(announced, board);
    EXPECT_FALSE(board->gameOver);
    EXPECT_EQ(board->getChildByTag(board->resultTag), nullptr);
}

TEST_F(ResultScreen, ShareTextCutsTheModeNamesOnWholeCharacters) {
    std::string shared;
    marovel::jni::registerHandler({kNativeUtilsClassName, "socialShare", "(ILjava/lang/String;Ljava/lang/String;)Z"},
                                  [&shared](const jni::Args& a) {
                                      // Argument 0 is the int, so 1 is the first of the two
                                      // strings, the text to share.
                                      shared = std::get<std::string>(a[1]);
                                      return jni::Value{true};
                                  });
    Director::instance().runWithScene(Scene::create());
    GameOver* screen = finish(kModeArcade, 0, 12);
    std::string name;
    for (int i = 0; i < 21; ++i) name += "\xE6\xA8\xA1"; // three bytes each
    screen->modeLabel->setString(name);
    screen->share(nullptr);
    marovel::jni::clearHandlers();
    // "NORMAL " and 18 characters make 61 bytes; the 19th would end past the 63-byte head.
    EXPECT_EQ(shared.rfind("NORMAL " + name.substr(0, 54) + "! ", 0), 0u) << shared;
    // A character cut in the middle would not survive the way to UTF-16 and back unchanged.
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(shared)), shared) << "not valid UTF-8";
}

TEST_F(ResultScreen, SharingTwiceShootsOnceButFlashesAndClicksTwice) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    GameOver* screen = finish(kModeArcade, 0, 12);
    scene->addChild(screen);
    // From here on only the sounds of the two share() calls are recorded.
    AudioEngine::instance().clearRecords();
    const std::string shot = Files::instance().getWritablePath() + "marovel_shooter.jpg";
    screen->share(nullptr);
    ASSERT_TRUE(std::filesystem::exists(shot));
    const auto firstWrite = std::filesystem::last_write_time(shot);
    // Moves the file's time back an hour, so that a second write would show even on a file system
    // with coarse timestamps.
    std::filesystem::last_write_time(shot, firstWrite - std::chrono::hours(1));
    screen->share(nullptr);
    EXPECT_EQ(std::filesystem::last_write_time(shot), firstWrite - std::chrono::hours(1));
    int clicks = 0;
    for (const auto& r : AudioEngine::instance().getRecords()) clicks += r.name == "camera.wav";
    EXPECT_EQ(clicks, 2);
    int flashes = 0;
    // A flash is known by its z-order of INT_MAX, above everything else in the scene. No frames
    // run between the calls, so both are still there.
    for (const auto& child : scene->getChildren()) flashes += child->getLocalZOrder() == INT_MAX;
    EXPECT_EQ(flashes, 2);
}

TEST_F(ResultScreen, OnAPhoneFrameTheRowHangsTheAgainHeightAndThirtyBelowIt) {
    GameOver* screen = finish(kModeArcade, 0, 3);
    Node* again = screen->getChildByTag(GameOver::kAgainMenuTag);
    Node* row = screen->getChildByTag(GameOver::kButtonMenuTag);
    ASSERT_TRUE(again && row);
    const Node* item = again->getChildren()[0].get();
    // The content size leaves out the node's own scale, so the height on screen needs the factor.
    const float againHeight = item->getContentSize().height * item->getScaleY();
    EXPECT_NEAR(again->getPositionY() - row->getPositionY(), againHeight + 30, 1e-3);
    EXPECT_GT(again->getLocalZOrder(), row->getLocalZOrder()) << "again is drawn and touched first";
}

class ResultScreenFrames : public ResultScreen, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The frame size has to be set before the base SetUp() runs, so that the fixture starts
        // with the size under test.
        std::tie(frameWidth_, frameHeight_) = GetParam();
        ResultScreen::SetUp();
    }
};

TEST_P(ResultScreenFrames, AgainIsInTheRowsFaceAtLeastAsLargeAndDrawnAtTheFramesPixelSize) {
    const int width = frameWidth_;
    GameOver* screen = finish(kModeArcade, 0, 3);
    // Walks from the menu to the item, its plate and the plate's first child. The text must stay
    // that first child, or the cast gives null and the assertions below stop the test.
    auto label = [screen](int menuTag, int item) {
        Node* plate = screen->getChildByTag(menuTag)->getChildren()[static_cast<size_t>(item)]->getChildren()[0].get();
        return dynamic_cast<Label*>(plate->getChildren()[0].get());
    };
    Label* again = label(GameOver::kAgainMenuTag, 0);
    ASSERT_NE(again, nullptr);
    const float frameScale = Director::instance().getScaleX();
    for (int i = 0; i < 3; ++i) {
        Label* neighbour = label(GameOver::kButtonMenuTag, i);
        ASSERT_NE(neighbour, nullptr);
        EXPECT_EQ(again->getFontFile(), neighbour->getFontFile()) << width;
        EXPECT_GE(again->getRenderedFontSize(), neighbour->getRenderedFontSize()) << width;
    }
    EXPECT_NE(again->getFontFile().find("SourceSansPro-Bold.ttf"), std::string::npos);
    // One texture pixel per frame pixel: neither blurred up nor thinned down.
    const Vec2 origin = again->convertToWorldSpace({0, 0}), unit = again->convertToWorldSpace({1, 0});
    // The difference is how many world units one label unit covers, and the frame scale turns that
    // into pixels. At a frame scale of 0.5, one label unit would have to cover two world units.
    EXPECT_NEAR((unit.x - origin.x) * frameScale, 1, 1e-3) << width;
}

// Both frames have the same 9:16 shape and the second is twice as large, so only the pixel density
// differs between the runs.
INSTANTIATE_TEST_SUITE_P(Phones, ResultScreenFrames, ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}));
