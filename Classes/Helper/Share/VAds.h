#pragma once
// The scheduler of the in-house interstitial: decides, from the frequency the daily settings delivered, whether
// an interstitial may be asked for when the player comes back to the game, keeps asking until it is ready,
// shows at most one per run and reports every step to analytics. A service of the hub. Main thread only.
#include "Helper/Share/VAdsInterstitial.h"
#include "Helper/Share/VAdsInterstitialDelegate.h"
#include "base/Ref.h"

inline constexpr const char* kVAdsPopKey = "VAD_POP";

class LocalizedString;

class VAds : public eng::Ref, public VAdsInterstitialDelegate {
public:
    /// The daily delay is drawn below this many seconds.
    static constexpr int kDailyDelayRange = 120;
    /// This many failed loads in a row block the interstitial for the run.
    static constexpr int kMaxFailures = 3;

    /// Interstitials in the language of `texts`, working with `peers`, as the hub hands them.
    static VAds* create(LocalizedString* texts, const VAdsPeers& peers);
    bool init() { return true; }
    VAds(LocalizedString* texts, const VAdsPeers& peers);
    ~VAds() override;

    void onInterstitialAdLoaded(VAdsInterstitial* interstitial, bool success) override;
    void onInterstitialAdShowed(VAdsInterstitial* interstitial) override;
    void onInterstitialAdInstalled(VAdsInterstitial* interstitial) override;
    void onInterstitialAdWillDismiss(VAdsInterstitial* interstitial) override;
    void onInterstitialAdClicked(VAdsInterstitial* interstitial) override;
    void onInterstitialAdImageLoadFaild(VAdsInterstitial* interstitial, const char* name) override;
    void onInterstitialAdRequest(bool ok) override;

    /// Asks for an interstitial now (the hub calls it on every return to the foreground); whether the rules
    /// let the request through.
    bool showInterstitial(bool fromForeground);
    /// Clears "wants to present"; when the rules allow and `prepare` is set, creates and loads the interstitial.
    void hideAndPrepareInterstitial(bool prepare);
    /// Shows the interstitial if it is wanted and ready, or loads it if it is wanted and not ready.
    void presentInterstitial();
    /// Whether the day stored under `key` counts as today (yesterday too, until the daily delay past midnight).
    bool hasDoneSinceToday(const char* key);
    /// Stores today's local day of the year under `key` and flushes the store.
    void setNowAsLastTime(const char* key);

    VAdsInterstitial* getInterstitial() const { return interstitial_.get(); }
    bool wantsToPresent() const { return wantsToPresent_; }
    bool isBlocked() const { return blocked_; }
    int getFrequency() const { return frequency_; }

    /// Process-wide: seconds after midnight during which yesterday still counts as today (drawn on first use).
    static int dailyDelay();
    static void setDailyDelay(int seconds);
    /// Process-wide: failed loads since the last success.
    static int consecutiveFailures();
    /// Tests: a fresh process's state of the scheduler and the interstitial (failures, last id, more ads).
    static void resetProcessStateForTests();

private:
    bool shownToday();

    eng::RefPtr<LocalizedString> texts_;
    VAdsPeers peers_; // the hub's, which outlive this
    eng::RefPtr<VAdsInterstitial> interstitial_;
    bool wantsToPresent_ = false;
    bool blocked_ = false;
    int frequency_;
};
