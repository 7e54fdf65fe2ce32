#pragma once
// The service hub: the one process-wide object through which screens and modes reach the services. Each
// service is made on its first request, handed the peers it works with (the services never reach for the
// hub themselves), and lives as long as the hub. The hub also holds the two audio
// preferences, starts analytics shortly after launch and turns background/foreground into audio, analytics
// and notification steps. Main thread only.
#include <string>

#include "base/Ref.h"

class FileGetter;
class Helper;
class HttpNetwork;
class LocalizedString;
class UniqueNotificationCenter;
class UserData;
class VAds;
struct VAdsPeers;

inline constexpr const char* kNotificationDidEnterBackground = "KNotificationDidEnterBackground";
inline constexpr const char* kNotificationDidEnterForeground = "KNotificationDidEnterForeground";

class Sharer : public eng::Ref {
public:
    /// The single instance, made on the first call.
    static Sharer* shareApp();
    /// Destroys the instance (ending analytics, releasing every service); the next shareApp makes a new one.
    static void purge();

    // Services: made on the first call, owned by the hub; callers never release them.
    Helper* shareHelper();
    UserData* shareUserData();
    LocalizedString* shareLocalizedString();
    /// The shown text of `key` in the player's language (shareLocalizedString's): the one lookup every
    /// screen uses.
    static std::string tr(const std::string& key);
    UniqueNotificationCenter* shareUniqueNotificationCenter();
    HttpNetwork* shareNetwork();
    FileGetter* shareFileGetter();
    VAds* shareVAds();
    /// The services an interstitial works with, made here if need be.
    VAdsPeers vadsPeers();

    /// Runs onTimeOfSchedule once, 0.2 s from now (the splash calls this when it is entered).
    void startSchedule();
    void onTimeOfSchedule(float);
    /// Starts analytics: the pump every 5 s, the kit with the application key and channel, its logging.
    void staticSetting();

    /// 0 = no background music. Loaded from "MUSIC" (default 0).
    int getMusicSettingType() const { return musicSettingType_; }
    /// Stores and flushes "MUSIC" when the value changes.
    void setMusicSettingType(int type);
    /// The sound type of the tile taps (0 off, 1 piano, 2 default, 3 typewriter). Loaded from "SOUND" (default 1).
    int getSoundSettingType() const { return soundSettingType_; }
    /// Stores and flushes "SOUND" when the value changes.
    void setSoundSettingType(int type);

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    Sharer();
    ~Sharer() override;

private:
    int musicSettingType_;
    int soundSettingType_;
    eng::RefPtr<Helper> helper_;
    eng::RefPtr<LocalizedString> localizedString_;
    eng::RefPtr<UniqueNotificationCenter> notificationCenter_;
    eng::RefPtr<UserData> userData_;
    eng::RefPtr<HttpNetwork> network_;
    eng::RefPtr<FileGetter> fileGetter_;
    eng::RefPtr<VAds> ads_;
    bool analyticsStarted_ = false;
};
