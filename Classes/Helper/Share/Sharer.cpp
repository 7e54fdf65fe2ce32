#include "Helper/Share/Sharer.h"

#include "base/Log.h"
#include "input/NotificationCenter.h"

void Sharer::applicationDidEnterBackground() {
    eng::NotificationCenter::instance().postNotification(kNotificationDidEnterBackground);
}

void Sharer::applicationWillEnterForeground() {
    eng::NotificationCenter::instance().postNotification(kNotificationDidEnterForeground);
}

void Sharer::startSchedule() { eng::log("Sharer::startSchedule()"); }
