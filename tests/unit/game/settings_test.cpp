// The settings screen through real taps: its bars, the sound-type cycle, the platform calls, going back.
#include <climits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/NativeUtils.h"
#include "JniRegistry.h"
#include "HomeLayer.h"
#include "SettingLayer.h"
#include "base/Log.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"
#include "text/Label.h"

namespace eng::test {
namespace {

// Taps enter through TouchInput at screen positions, so the bar under the point has to answer;
// nothing calls its handler directly. bar() and text() work on the layer from the latest open(),
// which must therefore come first.
class SettingsTest : public GameFixture {
protected:
    SettingLayer* open() {
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        settings_ = SettingLayer::create();
        scene->addChild(settings_);
        runFrames(1);
        return settings_;
    }
    Node* bar(int k) const { return settings_->getChildByTag(SettingLayer::kMenuTag)->getChildByTag(k); }
    std::string text(int k) const { return bar(k)->getChildByTag<Label>(SettingLayer::kTextTag)->getString(); }
    void tapBar(int k) {
        const Size size = Director::instance().getWinSize();
        // Middle of the k-th fifth counted from the bottom: bar 2 on a 1000 high screen is tapped
        // at 500.
        const Vec2 p{size.width / 2, (k + 0.5f) * size.height / 5};
        input_.down(0, p, 0);
        input_.up(0, p, 0);
    }
    /// Sounds started since the last call.
    std::vector<std::string> played() {
        std::vector<std::string> names;
        // The engine's records are not cleared here; seen_ remembers how many were read. Calling
        // this just before a tap keeps earlier sounds out of the next answer.
        const auto& records = AudioEngine::instance().getRecords();
        for (size_t i = seen_; i < records.size(); ++i) names.emplace_back(records[i].name);
        seen_ = records.size();
        return names;
    }
    SettingLayer* settings_ = nullptr;
    TouchInput input_;
    size_t seen_ = 0;
};

// The rows are in bar order, so index 0 is the bottom bar, Back. The bar's own colour is read from
// its first child, apart from the text's.
TEST_F(SettingsTest, FiveBarsFromTheBottomWithTheirTextsAndColours) {
    open();
    struct Row {
        std::string text;
        Color3B bar, textColor;
    } rows[] = {{"Back", {0, 0, 0}, {255, 255, 255}},
                {"Contact Us: feedback@example.com", {255, 255, 255}, {0, 0, 0}},
                {"Sound: Piano", {225, 100, 40}, {255, 255, 255}},
                {"Rate", {255, 255, 255}, {0, 0, 0}},
                {"More Games", {0, 0, 0}, {255, 255, 255}}};
    const Size size = Director::instance().getWinSize();
    for (int k = 0; k < SettingLayer::BUTTON_COUNT; ++k) {
        EXPECT_EQ(text(k), rows[k].text) << k;
        EXPECT_EQ(bar(k)->getChildByTag<Label>(SettingLayer::kTextTag)->getColor(), rows[k].textColor) << k;
        EXPECT_EQ(bar(k)->getChildren().front()->getColor(), rows[k].bar) << k;
        EXPECT_NEAR(bar(k)->getPositionY(), (k + 0.5f) * size.height / 5, 0.01) << k;
    }
}

TEST_F(SettingsTest, FromTypewriterOneTapShowsOffAndSilencesTheGameWithoutASound) {
    // Set before open(), so that the bar's first text comes from this value.
    Sharer::shareApp()->setSoundSettingType(3);
    open();
    EXPECT_EQ(text(2), "Sound: Typewriter");
    played();
    tapBar(2);
    EXPECT_EQ(text(2), "Sound: OFF");
    EXPECT_EQ(Sharer::shareApp()->getSoundSettingType(), 0);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("SOUND", -1), 0);
    EXPECT_TRUE(played().empty());
}

// The type shown is the stored number modulo 4, taken as non-negative: INT_MAX and -1 give 3,
// INT_MIN gives 0 and 6 gives 2. The tap steps on from that, so INT_MAX goes to 0 and not past the
// top of int, and the value stored is back in 0 to 3.
TEST_F(SettingsTest, AStoredTypeOutOfRangeStepsOnFromTheTypeItShows) {
    const struct { int stored; const char* shown; const char* next; int nextType; } cases[] = {
        {INT_MAX, "Sound: Typewriter", "Sound: OFF", 0},
        {-1, "Sound: Typewriter", "Sound: OFF", 0},
        {INT_MIN, "Sound: OFF", "Sound: Piano", 1},
        {6, "Sound: Default", "Sound: Typewriter", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Sharer::shareApp()->setSoundSettingType(c.stored);
        open();
        EXPECT_EQ(text(2), c.shown);
        tapBar(2);
        EXPECT_EQ(text(2), c.next);
        EXPECT_EQ(Sharer::shareApp()->getSoundSettingType(), c.nextType);
    }
}

TEST_F(SettingsTest, EachTapIsHeardInTheNewTypeAndFourTapsComeBack) {
    open();
    played();
    // The order from Piano, type 1, is 2, 3, 0 and back to 1.
    const std::vector<std::string> labels = {"Sound: Default", "Sound: Typewriter", "Sound: OFF", "Sound: Piano"};
    std::vector<size_t> soundsPerTap;
    for (const std::string& label : labels) {
        runFrames(1);
        tapBar(2);
        EXPECT_EQ(text(2), label);
        soundsPerTap.push_back(played().size());
    }
    // The tap that lands on OFF is silent, while the one that leaves it is already heard.
    EXPECT_EQ(soundsPerTap, (std::vector<size_t>{1, 1, 0, 1}));
    EXPECT_EQ(Sharer::shareApp()->getSoundSettingType(), 1);
    KeyValueStore::instance().reloadForTesting();
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("SOUND", -1), 1) << "each change flushed";
}

TEST_F(SettingsTest, ContactRateAndMoreGamesGoThroughTheHubsPlatformCalls) {
    std::vector<std::string> opened;
    marovel::jni::registerHandler({kNativeUtilsClassName, "openUrl", "(Ljava/lang/String;)Z"},
                                  [&opened](const eng::jni::Args& a) {
                                      opened.push_back(std::get<std::string>(a[0]));
                                      return eng::jni::Value{true};
                                  });
    open();
    tapBar(1);
    tapBar(3);
    tapBar(4);
    // The handler holds a reference to opened, a local, so it has to go before the test returns.
    marovel::jni::clearHandlers();
    // The calls must come in tap order: the mail link from bar 1, then the store listing for both
    // Rate and More Games.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string("mailto:") + kContactEmail + "?subject=Feedback",
                                                kStoreListingUrl, kStoreListingUrl}));
}

TEST_F(SettingsTest, BackSlidesHomeInAndASecondTapDuringTheSlideDoesNothing) {
    open();
    tapBar(0);
    // Three frames put the second tap inside the slide; thirty more let it end. Had that tap been
    // acted on, a second HomeLayer could be counted below.
    runFrames(3);
    tapBar(0);
    runFrames(30);
    Scene* scene = Director::instance().getRunningScene();
    int homes = 0;
    for (const auto& child : scene->getChildren()) homes += dynamic_cast<HomeLayer*>(child.get()) != nullptr;
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "the settings layer removed itself";
}

} // namespace
} // namespace eng::test
