/*
 * Reads and writes small persistent flags in the key-value store, with no copy kept in the object,
 * so separate instances agree. One integer carries the whole sign-in history: a failure count that
 * setSignResult raises and setAutoLogined restarts, or a negative mark once a sign-in has
 * succeeded. Update notices are remembered separately for each announced version.
 */
#include "Helper/Share/UserData.h"

#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "storage/KeyValueStore.h"

using eng::KeyValueStore;

namespace {

// Lies below every count, so a plain "less than zero" test recognises it. Once stored, neither
// writer here replaces it.
constexpr int kSignedInOnce = -1;
constexpr int kMostCountedFailures = 2;

int thisVersion() { return std::atoi(kThisVersionText); }

KeyValueStore& store() { return KeyValueStore::instance(); }

/// "NOTICE_VER_<newest version>".
struct NoticeKey {
    char text[128] = {};
    explicit NoticeKey(int version) { snprintf(text, sizeof text, "NOTICE_VER_%d", version); }
};

} // namespace

UserData* UserData::create() { return eng::createAutoreleased<UserData>(); }

bool UserData::autoLogined() { return store().getBoolForKey(kAutoLoginKey, false); }

void UserData::setAutoLogined(bool autoLogin) {
    eng::log("UserData::setAutoLogined() new auto = %s", autoLogin ? "true" : "false");
    // Only a real change goes on, so repeating "on" does not restart the failure count.
    if (autoLogin == autoLogined()) return;
    eng::log("UserData::setAutoLogined(1) auto");
    store().setBoolForKey(kAutoLoginKey, autoLogin);
    store().flush();
    if (autoLogin && store().getIntegerForKey(kSignedResultKey, 0) != kSignedInOnce) {
        store().setIntegerForKey(kSignedResultKey, 0);
        store().flush();
        eng::log("UserData::setAutoLogined(2) auto");
    }
}

bool UserData::setSignResult(bool success) {
    eng::log("UserData::setSignResult(%s)", success ? "succeed" : "failed");
    if (success) {
        if (store().getIntegerForKey(kSignedResultKey, 0) != kSignedInOnce) {
            store().setIntegerForKey(kSignedResultKey, kSignedInOnce);
            store().flush();
        }
        return false;
    }
    const int failures = store().getIntegerForKey(kSignedResultKey, 0);
    eng::log("UserData::setSignResult(1) = %d", failures);
    if (failures < 0) return false;
    // Stored 0 becomes 1 and stays quiet; stored 1 becomes 2 and may ask; stored 2 gives 3, which
    // is not saved but may ask again.
    const int counted = failures + 1;
    if (counted <= kMostCountedFailures) {
        store().setIntegerForKey(kSignedResultKey, counted);
        store().flush();
        if (counted == 1) return false;
    }
    if (!autoLogined()) return false;
    eng::log("UserData::memoryRet = %d", counted);
    return true;
}

void UserData::setNewestVersion(int version, bool flush) {
    store().setIntegerForKey(kNewVersionKey, version);
    // Without `flush` the caller has to flush the store later.
    if (flush) store().flush();
}

int UserData::getNewestVersion() { return store().getIntegerForKey(kNewVersionKey, thisVersion()); }

bool UserData::hadNoticeNewestVersion() {
    const int newest = getNewestVersion();
    if (newest <= thisVersion()) return true;
    // The key holds the version: a notice seen for 3 leaves 4 unseen.
    return store().getBoolForKey(NoticeKey(newest).text, false);
}

void UserData::setHadNoticeNewestVersion(bool hadNotice) {
    const NoticeKey key(getNewestVersion());
    if (store().getBoolForKey(key.text, false) == hadNotice) return;
    store().setBoolForKey(key.text, hadNotice);
    store().flush();
}
