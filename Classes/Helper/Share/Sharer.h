#pragma once
// The service hub: process-wide entry for background/foreground notices, the service schedule and the
// services (each made on its first request and kept by the hub).
#include "base/Ref.h"

class Helper;
class UserData;

inline constexpr const char* kNotificationDidEnterBackground = "KNotificationDidEnterBackground";
inline constexpr const char* kNotificationDidEnterForeground = "KNotificationDidEnterForeground";

class Sharer : public eng::Ref {
public:
    /// The single instance, made on the first call.
    static Sharer* shareApp();
    Helper* shareHelper();
    UserData* shareUserData();

    /// Posts "KNotificationDidEnterBackground".
    static void applicationDidEnterBackground();
    /// Posts "KNotificationDidEnterForeground".
    static void applicationWillEnterForeground();
    /// Starts the hub's service schedule (first home scene).
    static void startSchedule();

private:
    eng::RefPtr<Helper> helper_;
    eng::RefPtr<UserData> userData_;
};
