/*
 * Passes the requests of screens and modes on to NativeUtils and acts on the reports that come
 * back. A sign-in request sets signInRequested_; a later report reads and clears it and, when
 * UserData asks for a prompt, leads through the scheduler to a dialog. Both dialogs are built by
 * showDialog() with the helper as their delegate, so a click returns to
 * popupLayerClickedButtonAtIndex(), which tells them apart by tag. The time of the last banner
 * show is shared by the whole process, while bannerShown_ belongs to one helper.
 */
#include "Helper/Share/Helper.h"

#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/NativeUtils.h"
#include "Helper/Share/UserData.h"
#include "Helper/Share/VAdsInterstitialLayer.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

namespace {

/// Wall-clock seconds of the last honoured banner show; 0 after a hide. Process-wide.
long long g_lastBannerShowTime = 0;

// Compared with <= on whole seconds: after a show at second 100, one at 109 is dropped (difference
// 9) and one at 110 goes through.
constexpr long long kBannerRepeatSeconds = 9;

} // namespace

Helper* Helper::create(UserData* userData, LocalizedString* texts) {
    return eng::createAutoreleased<Helper>(userData, texts);
}

// The unit ids go to the Java side on construction, so they precede any ad request made through
// this helper.
Helper::Helper(UserData* userData, LocalizedString* texts) : userData_(userData), texts_(texts) { configerAds(2, 0); }

// The delayed sign-in prompt captures this; cancelling it here keeps it from running on a
// destroyed helper.
Helper::~Helper() { eng::Director::instance().getScheduler().unscheduleAllForTarget(this); }

void Helper::showAd(bool banner, bool fullScreen) {
    // A full-screen request leaves the banner's time and bannerShown_ as they are.
    if (fullScreen) {
        NativeUtils::showFullScreenAd(banner);
        return;
    }
    if (banner) {
        const long long now = static_cast<long long>(eng::Clock::now());
        // A clock set back is not "just shown": only a show within the last 9 whole seconds is dropped.
        if (now >= g_lastBannerShowTime && now - g_lastBannerShowTime <= kBannerRepeatSeconds) return;
        g_lastBannerShowTime = now;
    } else {
        // Forgetting the time lets a show that directly follows a hide through, however soon it
        // comes.
        g_lastBannerShowTime = 0;
    }
    bannerShown_ = banner;
    NativeUtils::showBannerAd(banner);
}

void Helper::prepareAd(bool fullScreen) { NativeUtils::prepareAd(fullScreen); }

void Helper::configerAds(int kind, int) { NativeUtils::configerAds(kBannerUnitId, kind, kFullScreenUnitId); }

void Helper::submitScore(int index, int score) {
    if (index != 0) return;
    eng::log("leaderboard_id = %d", index);
    NativeUtils::submitScore(kLeaderboardId, score);
}

// Opening the leaderboards counts as asking for sign-in, so a failure reported afterwards may
// prompt; unlike gameCenterSignIn() it also turns automatic sign-in on.
void Helper::showLeaderBoards() {
    signInRequested_ = true;
    userData_->setAutoLogined(true);
    NativeUtils::showLeaderboards();
}

void Helper::gameCenterSignIn() {
    eng::log("void Helper::gameCenterSignIn() m_bSignedInCalled = true");
    signInRequested_ = true;
    NativeUtils::signIn();
}

void Helper::openUrl(const std::string& url) { NativeUtils::openUrl(url.c_str()); }

void Helper::rateMe() { openUrl(kStoreListingUrl); }

void Helper::openMoreGameUrl() { openUrl(kStoreListingUrl); }

void Helper::openGameDetail(const std::string& packageName) { openUrl("market://details?id=" + packageName); }

bool Helper::checkInstalled(const std::string& packageName) { return NativeUtils::checkInstalled(packageName.c_str()); }

void Helper::socialShare(EShareType type, const std::string& text, const std::string& imagePath) {
    NativeUtils::socialShare(type, text.c_str(), imagePath.c_str());
}

void Helper::socialShareActivity(const std::string& text, const std::string& imagePath) {
    socialShare(kShareTypeActivity, text, imagePath);
}

void Helper::popupEndGame() {
    // Back closes an ad on top first, as it does on a phone; only then does it toggle the quit dialog.
    if (auto* ad = dynamic_cast<VAdsInterstitialLayer*>(ModalLayer::topmost())) {
        ad->dismiss(true);
        return;
    }
    if (PopupLayer* open = PopupLayer::getPopupLayer(kQuitDialogTag)) {
        open->dismiss();
        return;
    }
    showDialog(kQuitDialogTag, "Are you sure to quit?", "", "End Game", "Play On");
}

// The four texts are English keys. The translations are held in local strings because the popup is
// given bare pointers, which must stay valid during create(). An empty message skips the lookup,
// so it is never logged as a missing translation.
void Helper::showDialog(int tag, const char* title, const char* message, const char* button1, const char* button2) {
    LocalizedString* texts = texts_.get();
    const std::string t = texts->localizedStringForKey(title);
    const std::string m = *message ? texts->localizedStringForKey(message) : std::string();
    const std::string b1 = texts->localizedStringForKey(button1);
    const std::string b2 = texts->localizedStringForKey(button2);
    // A popup whose pictures are missing is not built: the game goes on without the dialog.
    PopupLayer* popup = PopupLayer::create(t.c_str(), m.c_str(), this, b1.c_str(), b2.c_str());
    if (!popup) {
        eng::log("Helper::showDialog() - dialog \"%s\" not shown: its popup cannot be built", title);
        return;
    }
    popup->show(tag);
}

// The index follows the button order given to showDialog(): 0 is "End Game" or "No", 1 is "Play
// On" or "Shut Down". In the sign-in dialog only 1 turns automatic sign-in off; any other index
// turns it on.
void Helper::popupLayerClickedButtonAtIndex(PopupLayer* layer, int index) {
    if (!layer) return;
    if (layer->getTag() == kQuitDialogTag) {
        if (index == 0) eng::Director::instance().end();
    } else if (layer->getTag() == kSignInDialogTag) {
        eng::log("void Helper::popupLayerClickedButtonAtIndex(1) index = %d", index);
        userData_->setAutoLogined(index != 1);
    }
}

void Helper::checkUpdate() { NativeUtils::checkUpdate(); }

void Helper::registerPush(bool enable, const char* text) { NativeUtils::registerPush(enable, text); }

std::string Helper::getDeviceId() { return NativeUtils::getDeviceId(); }

void Helper::onAdResultCallBack(bool fullScreen, int result) {
    eng::log("%s %s", fullScreen ? "FULL" : "BANNER", result > 0 ? "SUCCEED" : "FAILED");
}

void Helper::signedInResultCallBack(bool success) {
    eng::log("void Helper::signedInResultCallBack() m_bSignedInCalled = %s", signInRequested_ ? "true" : "false");
    // Runs before the check of signInRequested_, so that UserData also learns of results that came
    // unasked.
    const bool prompt = userData_->setSignResult(success);
    if (!signInRequested_) return; // a report nobody asked for is recorded, never prompted
    // Cleared whether or not a prompt follows: one request accounts for one report, and further
    // reports stay silent until the next request.
    signInRequested_ = false;
    if (!prompt) return;
    eng::Director::instance().getScheduler().schedule([this](float dt) { popupSignedInFailed(dt); }, this, 0, 0, 1.0f,
                                                      false, "popupSignedInFailed");
}

void Helper::popupSignedInFailed(float) {
    eng::log("void Helper::popupSignedInFailed(0)");
    // The dialog may still be open from an earlier failure; a second one under the same tag is not
    // stacked on it.
    if (PopupLayer::getPopupLayer(kSignInDialogTag)) return;
    eng::log("void Helper::popupSignedInFailed(1)");
    showDialog(kSignInDialogTag, "Oops", "signed in google game service failed,would you like to shutdown autologin?",
               "No", "Shut Down");
}

void Helper::onPushMessageReceived(int type, const char* message) {
    eng::log("onPushMessageReceived: type = %d, msg = %s", type, eng::printable(message ? message : "").c_str());
}
