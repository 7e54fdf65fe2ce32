#pragma once
// The hub's network service: asks the game's service once a day for the newest app version and the in-house
// interstitial frequency, and stores them. Being an HttpBase, it is also the JSON client of the in-house ads.
#include "Helper/Share/NetWork/HttpBase.h"
#include "ui/PopupLayer.h"

inline constexpr const char* kLastSettingDayKey = "lastSettingDay";
inline constexpr const char* kVAdsFrequencyKey = "VADS_FREQUENCE";
inline constexpr const char* kGetSettingTag = "sendGetSetting";

class UserData;

class HttpNetwork : public HttpBase, public PopupDelegate {
public:
    /// Spreads the daily requests of all devices over the first six hours of a day.
    static constexpr int kSettingsDelayRange = 21600;

    /// A client whose settings request names the language of `texts` and whose answer updates `userData`.
    static HttpNetwork* create(LocalizedString* texts, UserData* userData);
    bool init() { return true; }

    /// Sends the settings request unless one succeeded today; whether a request was queued.
    bool sendGetSetting();
    void responseOfGetSetting(const VHttpExtraInfo* info, rapidjson::Document& document);
    /// What a settings answer says; `good` only for "error" 0.
    struct Settings {
        bool good = false;
        int newVersion = 0;
        int adsFrequency = 0;
    };
    static Settings readSettings(const rapidjson::Value& answer);
    /// Whether the day stored under `key` counts as today: the same day of the year, or yesterday while the
    /// local time of day is below `delay` seconds. The in-house ads' daily rule is the same.
    static bool hasDoneSinceToday(const char* key, int delay);
    /// Stores today's local day of the year under `key`.
    static void setNowAsLastTime(const char* key, bool flush);

    int getSettingsDelay() const { return settingsDelay_; }
    void setSettingsDelay(int seconds) { settingsDelay_ = seconds; }

    HttpNetwork(LocalizedString* texts, UserData* userData);

private:
    eng::RefPtr<UserData> userData_;
    int settingsDelay_;
};
