/*
 * Fetches the daily settings and keeps the day stamp that limits how often this happens.
 * sendGetSetting checks the stamp and posts the request, and responseOfGetSetting stores the
 * values and a new stamp only after a good answer. A failed attempt therefore leaves the stamp
 * alone, and the next call may try again. The stamp is a local day of the year from 0 to 365,
 * without the year.
 */
#include "Helper/Share/NetWork/HttpNetwork.h"

#include "Helper/Share/Analytics.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/OBTimeUtil.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/UserData.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "storage/KeyValueStore.h"

#include <cstdlib>
#include <optional>
#include <random>

using namespace eng;

namespace {

// Its own generator, seeded per run: every device gets its own delay, and the game's shared random stream
// (and with it every replay) stays untouched.
int drawSettingsDelay() {
    std::random_device seed;
    std::mt19937 generator(seed());
    return static_cast<int>(generator() % static_cast<unsigned>(HttpNetwork::kSettingsDelayRange));
}

/// The local calendar's now; empty when the clock is past what the calendar holds.
std::optional<std::tm> localNow() {
    const std::tm* now = OBTimeUtil::get_tm(static_cast<long>(Clock::now()), true);
    if (!now) {
        log("HttpNetwork - the clock is outside the local calendar");
        return std::nullopt;
    }
    return *now;
}

} // namespace

HttpNetwork* HttpNetwork::create(LocalizedString* texts, UserData* userData) {
    return createAutoreleased<HttpNetwork>(texts, userData);
}

HttpNetwork::HttpNetwork(LocalizedString* texts, UserData* userData)
    : HttpBase(texts), userData_(userData), settingsDelay_(drawSettingsDelay()) {}

// With day 41 stored, a delay of 7200 and today being day 42, 01:30 gives 5400 and still counts as
// done, while 02:00 gives 7200 and does not. Across New Year the difference is large, such as 364
// to 0, so the delay does not apply. An unusable clock counts as not done.
bool HttpNetwork::hasDoneSinceToday(const char* key, int delay) {
    const int stored = KeyValueStore::instance().getIntegerForKey(key, 0);
    const std::optional<std::tm> now = localNow();
    if (!now) return false;
    const int days = std::abs(now->tm_yday - stored);
    if (days > 1) return false;
    if (days == 0) return true;
    return now->tm_hour * 3600 + now->tm_min * 60 + now->tm_sec < delay;
}

void HttpNetwork::setNowAsLastTime(const char* key, bool flush) {
    const std::optional<std::tm> now = localNow();
    if (!now) return;
    KeyValueStore& store = KeyValueStore::instance();
    store.setIntegerForKey(key, now->tm_yday);
    if (flush) store.flush();
}

bool HttpNetwork::sendGetSetting() {
    if (hasDoneSinceToday(kLastSettingDayKey, settingsDelay_)) return false;
    const std::map<std::string, std::string> values = {
        {"r", "api/setting"},
        {"platformId", "360"},
        {"version", kThisVersionText},
        {"lang", texts_->getLanguageString()},
    };
    return sendRequest(kGetSettingTag, values, this, jsonSelector(&HttpNetwork::responseOfGetSetting));
}

HttpNetwork::Settings HttpNetwork::readSettings(const rapidjson::Value& answer) {
    Settings settings;
    settings.good = ObjectTools::toInt(ObjectTools::member(answer, "error"), -1) == 0;
    settings.newVersion = ObjectTools::toInt(ObjectTools::member(answer, "newVersion"), 0);
    settings.adsFrequency = ObjectTools::toInt(ObjectTools::member(answer, "af"), 0);
    return settings;
}

// Failed and cancelled requests arrive here too, as documents the queue makes with a negative
// "error", and count as setting_error. A maintenance answer goes to onServerBroken instead and
// logs neither event.
void HttpNetwork::responseOfGetSetting(const VHttpExtraInfo*, rapidjson::Document& document) {
    const Settings settings = readSettings(document);
    if (!settings.good) {
        analytics::event("network", "setting_error");
        return;
    }
    // Not flushed here, because the flush below writes the stamp together with the frequency.
    setNowAsLastTime(kLastSettingDayKey, false);
    // The stored version only rises; an answer without "newVersion" reads as 0.
    if (userData_->getNewestVersion() < settings.newVersion) userData_->setNewestVersion(settings.newVersion, false);
    KeyValueStore& store = KeyValueStore::instance();
    store.setIntegerForKey(kVAdsFrequencyKey, settings.adsFrequency);
    store.flush();
    analytics::event("network", "setting_good");
}
