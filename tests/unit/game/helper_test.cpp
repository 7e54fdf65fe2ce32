// The platform bridge's facade and the Java side's callbacks, over the desktop's JNI registry: what reaches
// the Java side, the banner rule on the engine clock, the sign-in prompt and the two dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "GameFixture.h"
#include "files/Files.h"
#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/NativeUtils.h"
#include "Helper/Share/UserData.h"
#include "JavaSideDesktop.h"
#include "JniRegistry.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "scene/Node.h"
#include "text/Label.h"

using namespace eng;

namespace {

/// The Java side's calls as "method [args]" lines.
class JavaCalls {
public:
    void record(const char* method, const char* signature) {
        marovel::jni::registerHandler({kNativeUtilsClassName, method, signature}, [this, method](const jni::Args& a) {
            lines.push_back(std::string(method) + " " + marovel::jni::argumentsJson(a));
            return jni::Value{};
        });
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class HelperTest : public test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        runFrames(1); // this thread runs the engine's frames (and what earlier tests left queued runs now)
        Director::instance().setNotificationNode(Node::create());
        for (auto [method, signature] : {std::pair{"configerAds", "(Ljava/lang/String;ILjava/lang/String;)V"},
                                         {"showBannerAd", "(Z)V"}, {"showFullScreenAd", "(Z)V"},
                                         {"submitScore", "(Ljava/lang/String;J)V"}})
            java_.record(method, signature);
        helper_ = Sharer::shareApp()->shareHelper();
        helper_->showAd(false, false); // the last show time is process-wide: start from a hide
        java_.take();
    }
    void TearDown() override {
        marovel::jni::clearHandlers();
        Clock::setFixedNow(-1);
        GameFixture::TearDown();
    }
    static PopupLayer* dialog(int tag) { return PopupLayer::getPopupLayer(tag); }
    /// The texts of the labels below `node`, sorted.
    static std::vector<std::string> texts(const Node* node) {
        std::vector<std::string> out;
        collect(node, out);
        std::sort(out.begin(), out.end());
        return out;
    }
    static void collect(const Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<const Label*>(node)) out.push_back(label->getString());
        for (const RefPtr<Node>& child : node->getChildren()) collect(child.get(), out);
    }

    JavaCalls java_;
    Helper* helper_ = nullptr;
};

} // namespace

TEST_F(HelperTest, TheJavaSideLearnsTheAdUnitsOnceWhenTheHubMakesTheHelper) {
    Sharer::purge();
    Sharer::shareApp()->shareHelper();
    Sharer::shareApp()->shareHelper();
    EXPECT_EQ(java_.take(), (std::vector<std::string>{std::string("configerAds [\"") + kBannerUnitId + "\", 2, \"" +
                                                      kFullScreenUnitId + "\"]"}));
}

TEST_F(HelperTest, BannerShowsAtMostOnceInTenSecondsOnTheEngineClock) {
    struct Step {
        double now;
        bool banner, fullScreen;
        const char* javaCall; // nullptr: nothing reaches the Java side
        bool shownAfter;
    };
    const Step steps[] = {
        {1000.0, true, false, "showBannerAd [true]", true},
        {1005.0, true, false, nullptr, true},  // 5 s later: dropped
        {1009.9, true, false, nullptr, true},  // 9 whole seconds: still dropped
        {1010.0, true, false, "showBannerAd [true]", true},
        {1011.0, false, false, "showBannerAd [false]", false},
        {1011.5, true, false, "showBannerAd [true]", true}, // after a hide: at once
        {1012.0, false, true, "showFullScreenAd [false]", true}, // full screen: banner state and time untouched
        {1013.0, true, true, "showFullScreenAd [true]", true},
        {1014.0, true, false, nullptr, true},  // still within 10 s of 1011.5
        {500.0, true, false, "showBannerAd [true]", true}, // a clock set back is no recent show
        {505.0, true, false, nullptr, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        Clock::setFixedNow(s.now);
        helper_->showAd(s.banner, s.fullScreen);
        EXPECT_EQ(java_.take(), s.javaCall ? std::vector<std::string>{s.javaCall} : std::vector<std::string>{});
        EXPECT_EQ(helper_->getIsBannerShow(), s.shownAfter);
    }
}

TEST_F(HelperTest, OnlyLeaderboardIndexZeroIsSubmittedAsALong) {
    LogCapture capture;
    helper_->submitScore(3, 120);
    EXPECT_TRUE(java_.take().empty());
    helper_->submitScore(0, 120);
    EXPECT_EQ(java_.take(), (std::vector<std::string>{std::string("submitScore [\"") + kLeaderboardId + "\", 120]"}));
    EXPECT_TRUE(capture.contains("leaderboard_id = 0\nscore = 120\n")) << capture.text();
}

TEST_F(HelperTest, BackKeyTogglesTheQuitDialogAndEndGameEndsTheProgram) {
    NativeUtils::nativeBroadcastSpecialKeyUp(66); // not the back key: only logged
    EXPECT_EQ(dialog(kQuitDialogTag), nullptr);
    NativeUtils::nativeBroadcastSpecialKeyUp(kBackKeyCode);
    PopupLayer* quit = dialog(kQuitDialogTag);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(texts(quit), (std::vector<std::string>{"", "Are you sure to quit?", "End Game", "Play On"}));
    EXPECT_EQ(quit->getDelegate(), helper_);
    NativeUtils::nativeBroadcastSpecialKeyUp(kBackKeyCode);
    runFrames(20);
    EXPECT_EQ(dialog(kQuitDialogTag), nullptr);

    helper_->popupEndGame();
    helper_->popupLayerClickedButtonAtIndex(dialog(kQuitDialogTag), 1); // "Play On"
    helper_->popupLayerClickedButtonAtIndex(nullptr, 0);
    EXPECT_FALSE(Director::instance().isEndRequested());
    helper_->popupLayerClickedButtonAtIndex(dialog(kQuitDialogTag), 0); // "End Game"
    EXPECT_TRUE(Director::instance().isEndRequested());
}

TEST_F(HelperTest, BackWithoutThePopupPictureLogsAndGoesOn) {
    Files::instance().setSearchPaths({"res/fonts", "res/localizations"}); // white_circle.png is not found
    LogCapture log;
    NativeUtils::nativeBroadcastSpecialKeyUp(kBackKeyCode);
    EXPECT_EQ(dialog(kQuitDialogTag), nullptr);
    EXPECT_TRUE(log.contains("Helper::showDialog() - dialog \"Are you sure to quit?\" not shown")) << log.text();
    runFrames(2);
    EXPECT_FALSE(Director::instance().isEndRequested());
}

TEST_F(HelperTest, CallbacksFromAnotherThreadWaitForTheNextFrame) {
    runFrames(1); // this thread runs the frames
    LogCapture capture;
    std::thread javaThread([] {
        NativeUtils::nativeBroadcastSpecialKeyUp(kBackKeyCode);
        NativeUtils::nativePushMessageReceived(3, "\xE6\x8E\xA8\xF0\x9F\x8E\xB9");
    });
    javaThread.join();
    EXPECT_EQ(dialog(kQuitDialogTag), nullptr);
    EXPECT_FALSE(capture.contains("onPushMessageReceived"));
    runFrames(1);
    EXPECT_NE(dialog(kQuitDialogTag), nullptr);
    EXPECT_TRUE(capture.contains("onPushMessageReceived: type = 3, msg = \xE6\x8E\xA8\xF0\x9F\x8E\xB9\n"));
}

TEST_F(HelperTest, SignInPromptOnlyAfterARequestedRepeatedFailure) {
    marovel::installJavaSideHandlers({{}, false}); // every sign-in fails, reported on the next frame
    UserData& flags = *Sharer::shareApp()->shareUserData();
    flags.setAutoLogined(true);
    for (int i = 0; i < 3; ++i) NativeUtils::nativeReportGameSerivesResult(0); // nobody asked: never a prompt
    runFrames(90);
    EXPECT_EQ(dialog(kSignInDialogTag), nullptr);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(kSignedResultKey), 2);

    flags.setAutoLogined(false);
    helper_->showLeaderBoards(); // auto sign-in on again: the count restarts
    runFrames(90);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(kSignedResultKey), 1);
    EXPECT_EQ(dialog(kSignInDialogTag), nullptr); // the first failure
    helper_->showLeaderBoards();
    runFrames(1 + 54); // the report, then 0.9 s
    EXPECT_EQ(dialog(kSignInDialogTag), nullptr);
    runFrames(12);
    PopupLayer* prompt = dialog(kSignInDialogTag);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(texts(prompt), (std::vector<std::string>{"No", "Oops", "Shut Down",
                                                       "signed in google game service failed,would you like to "
                                                       "shutdown autologin?"}));
    helper_->popupSignedInFailed(0); // never a second one on top
    int prompts = 0;
    for (const RefPtr<Node>& child : Director::instance().getNotificationNode()->getChildren())
        prompts += child->getTag() == kSignInDialogTag;
    EXPECT_EQ(prompts, 1);

    helper_->popupLayerClickedButtonAtIndex(prompt, 1); // "Shut Down"
    EXPECT_FALSE(flags.autoLogined());
    helper_->popupLayerClickedButtonAtIndex(prompt, 0); // "No"
    EXPECT_TRUE(flags.autoLogined());
}
