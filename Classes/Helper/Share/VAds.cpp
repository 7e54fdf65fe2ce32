/*
 * Turns requests to show an interstitial into a load followed by a presentation. A request records
 * the wish to present and either presents the held interstitial or makes one and starts its load.
 * The outcome returns through the delegate callbacks, which present on success and retry on
 * failure until the process-wide failure count stops them. The stored frequency gates this: 0
 * turns requests off, 1 limits showing to once a day, and other values skip the daily check. The
 * blocked flag stops only requests that come from the foreground.
 */
#include "Helper/Share/VAds.h"

#include "Helper/Share/Analytics.h"
#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/VAdsInterstitial.h"
#include "storage/KeyValueStore.h"

#include <random>
#include <string>

using namespace eng;

namespace {

int g_consecutiveFailures = 0;
int g_dailyDelay = -1; // drawn on first use

// Its own generator, seeded per run: each device gets its own delay and the game's shared random stream
// (and with it every replay) stays untouched.
int drawDailyDelay() {
    std::random_device seed;
    std::mt19937 generator(seed());
    return static_cast<int>(generator() % static_cast<unsigned>(VAds::kDailyDelayRange));
}

std::string labelWithId(const char* prefix, VAdsInterstitial* interstitial) {
    return prefix + std::to_string(interstitial ? interstitial->getInterstitialId() : 0);
}

} // namespace

VAds* VAds::create(LocalizedString* texts, const VAdsPeers& peers) { return createAutoreleased<VAds>(texts, peers); }

// The frequency is read once, here; a value stored later takes effect only in a scheduler made
// afterwards. Without a stored value it is 0, which refuses every request.
VAds::VAds(LocalizedString* texts, const VAdsPeers& peers)
    : texts_(texts), peers_(peers), frequency_(KeyValueStore::instance().getIntegerForKey(kVAdsFrequencyKey, 0)) {}

VAds::~VAds() {
    // The interstitial may outlive the scheduler (a transfer in flight holds it): it must not report here.
    if (interstitial_) interstitial_->setDelegate(nullptr);
}

// A negative value counts as not drawn, so setDailyDelay(-1) makes the next call draw afresh. A
// drawn value is 0 to 119.
int VAds::dailyDelay() {
    if (g_dailyDelay < 0) g_dailyDelay = drawDailyDelay();
    return g_dailyDelay;
}

void VAds::setDailyDelay(int seconds) { g_dailyDelay = seconds; }

int VAds::consecutiveFailures() { return g_consecutiveFailures; }

void VAds::resetProcessStateForTests() {
    g_consecutiveFailures = 0;
    VAdsInterstitial::resetProcessStateForTests();
}

bool VAds::hasDoneSinceToday(const char* key) { return HttpNetwork::hasDoneSinceToday(key, dailyDelay()); }

void VAds::setNowAsLastTime(const char* key) { HttpNetwork::setNowAsLastTime(key, true); }

bool VAds::shownToday() { return frequency_ == 1 && hasDoneSinceToday(kVAdsPopKey); }

bool VAds::showInterstitial(bool fromForeground) {
    if (frequency_ == 0) return false;
    if (fromForeground && blocked_) return false;
    if (shownToday()) return false;
    if (interstitial_) {
        wantsToPresent_ = true;
        presentInterstitial();
    } else {
        hideAndPrepareInterstitial(true);
        // Set after the call, because hideAndPrepareInterstitial begins by clearing the wish.
        wantsToPresent_ = true;
    }
    return true;
}

void VAds::hideAndPrepareInterstitial(bool prepare) {
    wantsToPresent_ = false;
    if (frequency_ == 0 || shownToday()) return;
    // An interstitial once made is kept and reused, so `prepare` matters only while none is held.
    if (interstitial_ || !prepare) return;
    const std::string language = texts_->getLanguageString();
    VAdsInterstitial* made = VAdsInterstitial::create(kVAdsUnitId, language, {0, 0}, kVAdsChannel, this, peers_);
    interstitial_ = made;
    made->release(); // create hands over its own reference
    interstitial_->loadAd(false);
}

void VAds::presentInterstitial() {
    if (!interstitial_ || !wantsToPresent_) return;
    if (interstitial_->isReady()) {
        // show() can refuse, for instance while a layer is still up; the wish then stays for a
        // later call.
        if (interstitial_->show()) wantsToPresent_ = false;
    } else {
        interstitial_->loadAd(false);
    }
}

void VAds::onInterstitialAdLoaded(VAdsInterstitial* interstitial, bool success) {
    if (success) {
        g_consecutiveFailures = 0;
        presentInterstitial();
        return;
    }
    // A synchronous failure retries inside this call; the count bounds the recursion.
    if (++g_consecutiveFailures >= kMaxFailures) {
        blocked_ = true;
    } else if (interstitial) {
        interstitial->loadAd(false);
    }
}

void VAds::onInterstitialAdShowed(VAdsInterstitial* interstitial) {
    analytics::event("VAD_SHOW", labelWithId("show_", interstitial));
    blocked_ = true;
    setNowAsLastTime(kVAdsPopKey);
}

void VAds::onInterstitialAdInstalled(VAdsInterstitial* interstitial) {
    analytics::event("VAD_INSTALL", labelWithId("install_", interstitial));
}

void VAds::onInterstitialAdWillDismiss(VAdsInterstitial*) {}

void VAds::onInterstitialAdClicked(VAdsInterstitial* interstitial) {
    analytics::event("VAD_CLICK", labelWithId("click_", interstitial));
}

void VAds::onInterstitialAdImageLoadFaild(VAdsInterstitial*, const char* name) {
    analytics::event("VAD_IMG_DOWNLOAD", std::string("failed_img_") + (name ? name : ""));
}

void VAds::onInterstitialAdRequest(bool ok) { analytics::event("VAD_REQUEST", ok ? "AD_GOT" : "AD_FAILED"); }
