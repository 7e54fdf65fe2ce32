#pragma once
// The few user-level flags that outlive a run: automatic sign-in, how sign-ins have fared, and the newest
// app version the settings service announced. Everything is read from the store at each use and written
// (and flushed) only when it changes.
#include "base/Ref.h"

inline constexpr const char* kAutoLoginKey = "AUTO_LOGIN_KEY";
inline constexpr const char* kSignedResultKey = "SIGNED_RESULT_KEY";
inline constexpr const char* kNewVersionKey = "NEW_VERSION";
/// This build's version number (the decimal text "2").
inline constexpr const char* kThisVersionText = "2";

class UserData : public eng::Ref {
public:
    static UserData* create();
    bool init() { return true; }

    bool autoLogined();
    /// Stores the flag; switching it on again restarts the failure count unless a sign-in has succeeded.
    void setAutoLogined(bool autoLogin);
    /// Records a sign-in outcome; true when the player should be offered to switch automatic sign-in off
    /// (a second or later failure, none succeeded, automatic sign-in on).
    bool setSignResult(bool success);

    void setNewestVersion(int version, bool flush);
    int getNewestVersion();
    /// True when the newest version is no newer than this build, else whether its notice was shown.
    bool hadNoticeNewestVersion();
    void setHadNoticeNewestVersion(bool hadNotice);
};
