#include "Helper/Share/Sharer.h"

#include "Helper/Share/Helper.h"
#include "Helper/Share/UserData.h"
#include "base/Log.h"
#include "input/NotificationCenter.h"

void Sharer::applicationDidEnterBackground() {
    eng::NotificationCenter::instance().postNotification(kNotificationDidEnterBackground);
}

void Sharer::applicationWillEnterForeground() {
    eng::NotificationCenter::instance().postNotification(kNotificationDidEnterForeground);
}

void Sharer::startSchedule() { eng::log("Sharer::startSchedule()"); }

Sharer* Sharer::shareApp() {
    static Sharer* hub = new Sharer(); // lives as long as the process
    return hub;
}

Helper* Sharer::shareHelper() {
    if (!helper_) helper_ = Helper::create();
    return helper_.get();
}

UserData* Sharer::shareUserData() {
    if (!userData_) userData_ = UserData::create();
    return userData_.get();
}
