#include "Helper/Share/Sharer.h"

#include "Helper/Share/Analytics.h"
#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/NetWork/FileGetter.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/UniqueNotificationCenter.h"
#include "Helper/Share/UserData.h"
#include "Helper/Share/VAds.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "input/NotificationCenter.h"
#include "storage/KeyValueStore.h"

using namespace eng;

namespace {

Sharer* g_instance = nullptr;

constexpr const char* kMusicKey = "MUSIC";
constexpr const char* kSoundKey = "SOUND";
constexpr float kScheduleDelay = 0.2f;
constexpr float kAnalyticsPumpInterval = 5.0f;

// Flushes after each write, so a changed preference does not wait for some later save.
void storeSetting(const char* key, int value) {
    KeyValueStore& store = KeyValueStore::instance();
    store.setIntegerForKey(key, value);
    store.flush();
}

} // namespace

Sharer* Sharer::shareApp() {
    if (!g_instance) g_instance = new Sharer();
    return g_instance;
}

// The global is cleared before the release, so a shareApp call made during teardown cannot return
// the hub being destroyed.
void Sharer::purge() {
    Sharer* instance = g_instance;
    g_instance = nullptr;
    if (instance) instance->release();
}

Sharer::Sharer()
    : musicSettingType_(KeyValueStore::instance().getIntegerForKey(kMusicKey, 0)),
      soundSettingType_(KeyValueStore::instance().getIntegerForKey(kSoundKey, 1)) {}

// The delayed callback captures this, so it must be cancelled before the object goes. Analytics is
// ended only if staticSetting had started it.
Sharer::~Sharer() {
    Director::instance().getScheduler().forgetTarget(this);
    if (analyticsStarted_) analytics::end();
}

Helper* Sharer::shareHelper() {
    if (!helper_) helper_ = Helper::create(shareUserData(), shareLocalizedString());
    return helper_.get();
}

UserData* Sharer::shareUserData() {
    if (!userData_) userData_ = UserData::create();
    return userData_.get();
}

LocalizedString* Sharer::shareLocalizedString() {
    if (!localizedString_) localizedString_ = LocalizedString::create(0);
    return localizedString_.get();
}

std::string Sharer::tr(const std::string& key) { return shareApp()->shareLocalizedString()->localizedStringForKey(key); }

UniqueNotificationCenter* Sharer::shareUniqueNotificationCenter() {
    if (!notificationCenter_) notificationCenter_ = UniqueNotificationCenter::create();
    return notificationCenter_.get();
}

HttpNetwork* Sharer::shareNetwork() {
    if (!network_) network_ = HttpNetwork::create(shareLocalizedString(), shareUserData());
    return network_.get();
}

FileGetter* Sharer::shareFileGetter() {
    if (!fileGetter_) fileGetter_ = FileGetter::create();
    return fileGetter_.get();
}

VAds* Sharer::shareVAds() {
    if (!ads_) ads_ = VAds::create(shareLocalizedString(), vadsPeers());
    return ads_.get();
}

VAdsPeers Sharer::vadsPeers() { return {shareNetwork(), shareFileGetter(), shareHelper()}; }

// Interval 0 and repeat 0 with a 0.2 s delay give a single call.
void Sharer::startSchedule() {
    Director::instance().getScheduler().schedule([this](float dt) { onTimeOfSchedule(dt); }, this, 0, 0,
                                                 kScheduleDelay, false, "onTimeOfSchedule");
}

void Sharer::onTimeOfSchedule(float) {
    staticSetting();
    shareNetwork()->sendGetSetting();
}

void Sharer::staticSetting() {
    // The callback captures nothing; passing this as target is what ties the pump to the hub's
    // lifetime.
    Director::instance().getScheduler().schedule([](float) { analytics::pump(); }, this, kAnalyticsPumpInterval,
                                                 kRepeatForever, 0, false, "analyticsPump");
    analytics::start(kAnalyticsAppKey, kAnalyticsChannel);
    analytics::setLogEnabled(true);
    analyticsStarted_ = true;
}

void Sharer::setMusicSettingType(int type) {
    // An unchanged value skips the disk write. With nothing stored, setting 0 returns here and
    // "MUSIC" stays absent, so the default of 0 still applies at the next launch.
    if (type == musicSettingType_) return;
    musicSettingType_ = type;
    storeSetting(kMusicKey, type);
}

void Sharer::setSoundSettingType(int type) {
    if (type == soundSettingType_) return;
    soundSettingType_ = type;
    storeSetting(kSoundKey, type);
}

void Sharer::applicationDidEnterBackground() {
    AudioEngine::instance().pauseAllEffects();
    analytics::applicationDidEnterBackground();
    NotificationCenter::instance().postNotification(kNotificationDidEnterBackground);
}

void Sharer::applicationWillEnterForeground() {
    // Without this check, returning to the game would resume music for a player whose setting is
    // 0.
    if (musicSettingType_ != 0) AudioEngine::instance().resumeBackgroundMusic();
    analytics::applicationWillEnterForeground();
    NotificationCenter::instance().postNotification(kNotificationDidEnterForeground);
    // Coming back to the game is when an in-house interstitial may be shown.
    shareVAds()->showInterstitial(true);
}
