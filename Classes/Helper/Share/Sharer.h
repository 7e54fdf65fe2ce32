#pragma once
// The service hub: process-wide entry for background/foreground notices and the service schedule.

inline constexpr const char* kNotificationDidEnterBackground = "KNotificationDidEnterBackground";
inline constexpr const char* kNotificationDidEnterForeground = "KNotificationDidEnterForeground";

class Sharer {
public:
    /// Posts "KNotificationDidEnterBackground".
    static void applicationDidEnterBackground();
    /// Posts "KNotificationDidEnterForeground".
    static void applicationWillEnterForeground();
    /// Starts the hub's service schedule (first home scene).
    static void startSchedule();
};
