// The persisted user flags over a real store file: each call's answer, the stored state afterwards and
// whether the store was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "Helper/Share/UserData.h"
#include "TempDir.h"
#include "base/Ref.h"
#include "storage/KeyValueStore.h"

using eng::KeyValueStore;

namespace {

struct Stored {
    std::optional<bool> autoLogin;
    std::optional<int> count;
};

struct Case {
    const char* name;
    Stored before;
    std::function<bool(UserData&)> call; // answers the call's result (false for calls without one)
    bool answer;
    Stored after;
    bool flushed;
};

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        store().setFilePath(dir_.file("UserDefault.xml"));
        store().reloadForTesting();
    }
    void TearDown() override {
        store().setFilePath("");
        eng::AutoreleasePool::instance().drain(); // no frame runs here to do it
    }

    static KeyValueStore& store() { return KeyValueStore::instance(); }

    /// Puts `state` in a fresh store and on disk, then removes the file: a write brings it back.
    void prepare(const Stored& state) {
        std::filesystem::remove(path());
        store().reloadForTesting();
        if (state.autoLogin) store().setBoolForKey(kAutoLoginKey, *state.autoLogin);
        if (state.count) store().setIntegerForKey(kSignedResultKey, *state.count);
        store().flush();
        std::filesystem::remove(path());
    }
    static std::optional<bool> storedAutoLogin() {
        if (!store().hasKey(kAutoLoginKey)) return std::nullopt;
        return store().getBoolForKey(kAutoLoginKey);
    }
    static std::optional<int> storedCount() {
        if (!store().hasKey(kSignedResultKey)) return std::nullopt;
        return store().getIntegerForKey(kSignedResultKey);
    }
    bool flushed() const { return std::filesystem::exists(path()); }
    std::string path() const { return dir_.file("UserDefault.xml"); }

    testutil::TempDir dir_;
    eng::RefPtr<UserData> data_ = UserData::create();
};

bool failed(UserData& d) { return d.setSignResult(false); }
bool succeeded(UserData& d) { return d.setSignResult(true); }
bool autoOn(UserData& d) { return d.setAutoLogined(true), false; }
bool autoOff(UserData& d) { return d.setAutoLogined(false), false; }

} // namespace

TEST_F(UserDataTest, SignResultsAndAutomaticSignIn) {
    const Case cases[] = {
        // A fresh install: the first failure counts 1, the second 2; neither prompts with auto sign-in off.
        {"fresh, failure", {}, failed, false, {std::nullopt, 1}, true},
        {"count 1, failure", {std::nullopt, 1}, failed, false, {std::nullopt, 2}, true},
        {"count 2, auto off, failure", {false, 2}, failed, false, {false, 2}, false},
        // With auto sign-in on, the second and every later failure prompt; the count stays 2.
        {"count 1, auto on, failure", {true, 1}, failed, true, {true, 2}, true},
        {"count 2, auto on, failure", {true, 2}, failed, true, {true, 2}, false},
        {"count 0, auto on, failure", {true, 0}, failed, false, {true, 1}, true},
        // A success marks -1 for good: later failures never prompt and change nothing.
        {"fresh, success", {}, succeeded, false, {std::nullopt, -1}, true},
        {"after success, success", {true, -1}, succeeded, false, {true, -1}, false},
        {"after success, auto on, failure", {true, -1}, failed, false, {true, -1}, false},
        // Switching auto sign-in on restarts the count unless a sign-in succeeded.
        {"count 2, auto on", {false, 2}, autoOn, false, {true, 0}, true},
        {"after success, auto on", {false, -1}, autoOn, false, {true, -1}, true},
        {"count 2, auto off", {true, 2}, autoOff, false, {false, 2}, true},
        // Setting the current value writes nothing.
        {"auto on already", {true, 2}, autoOn, false, {true, 2}, false},
        {"auto off by default", {}, autoOff, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.before);
        EXPECT_EQ(c.call(*data_), c.answer);
        EXPECT_EQ(storedAutoLogin(), c.after.autoLogin);
        EXPECT_EQ(storedCount(), c.after.count);
        EXPECT_EQ(flushed(), c.flushed);
        if (!flushed()) continue;
        store().reloadForTesting(); // the file holds what a restarted game reads: the same state
        EXPECT_EQ(storedAutoLogin(), c.after.autoLogin);
        EXPECT_EQ(storedCount(), c.after.count);
    }
}

TEST_F(UserDataTest, ValuesAreReadFromTheStoreAtEachUse) {
    prepare({});
    EXPECT_FALSE(data_->autoLogined());
    store().setBoolForKey(kAutoLoginKey, true); // changed behind its back
    EXPECT_TRUE(data_->autoLogined());
}

TEST_F(UserDataTest, NewestVersionNotice) {
    prepare({});
    EXPECT_EQ(data_->getNewestVersion(), 2);
    store().setBoolForKey("NOTICE_VER_2", false);
    EXPECT_TRUE(data_->hadNoticeNewestVersion()); // nothing newer than this build to announce

    data_->setNewestVersion(3, false);
    EXPECT_FALSE(flushed());
    EXPECT_EQ(data_->getNewestVersion(), 3);
    EXPECT_FALSE(data_->hadNoticeNewestVersion());
    data_->setHadNoticeNewestVersion(false); // the stored (default) value: no write
    EXPECT_FALSE(flushed());
    data_->setHadNoticeNewestVersion(true);
    EXPECT_TRUE(flushed());
    EXPECT_TRUE(data_->hadNoticeNewestVersion());
    std::filesystem::remove(path());
    data_->setHadNoticeNewestVersion(true);
    EXPECT_FALSE(flushed());

    data_->setNewestVersion(4, true); // a newer version is announced once more
    EXPECT_TRUE(flushed());
    EXPECT_FALSE(data_->hadNoticeNewestVersion());
    store().reloadForTesting();
    EXPECT_TRUE(store().getBoolForKey("NOTICE_VER_3"));
}
