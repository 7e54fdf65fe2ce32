// The service hub and the game's own notification centre, through the real scheduler and store.
#include <SDL_mixer.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/Sharer.h"
#include "Helper/Share/UniqueNotificationCenter.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/NotificationCenter.h"
#include "scene/Node.h"

namespace eng::test {
namespace {

class SharerTest : public GameFixture {
protected:
    // Asks for the hub afresh on each call, because relaunch and some tests purge it and a kept
    // pointer would go stale.
    Sharer* hub() { return Sharer::shareApp(); }
    /// The analytics log's lines without their frame numbers.
    std::vector<std::string> analyticsLines() const {
        std::ifstream in(dir_.file("analytics.log"));
        std::vector<std::string> lines;
        // Cuts after the first space only, so "12 start 360_Store" becomes "start 360_Store". A
        // line without a space stays whole, since npos + 1 wraps to 0.
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
    /// The store as the next launch reads it (only what was flushed).
    void relaunch() {
        // Reloading drops values that were set but not flushed, and the purge makes the next call
        // to hub build a new one from what is left.
        KeyValueStore::instance().reloadForTesting();
        Sharer::purge();
    }
};

TEST_F(SharerTest, AccessorsMakeEachServiceOnceAndKeepIt) {
    Sharer* first = hub();
    EXPECT_EQ(first, hub());
    Helper* helper = hub()->shareHelper();
    EXPECT_EQ(helper, hub()->shareHelper());
    EXPECT_EQ(hub()->shareLocalizedString(), hub()->shareLocalizedString());
    EXPECT_EQ(hub()->shareLocalizedString()->getLanguage(), 0);
    EXPECT_EQ(hub()->shareUniqueNotificationCenter(), hub()->shareUniqueNotificationCenter());
    // Two frames let pending automatic releases happen. A count of 1 afterwards means that one
    // owner remains and nothing was leaked.
    runFrames(2); // the pool drains: the hub's own reference keeps its services
    EXPECT_EQ(helper->refCount(), 1);
}

TEST_F(SharerTest, SettingsLoadWithTheirDefaultsAndAreStoredAtOnceOnlyWhenChanged) {
    EXPECT_EQ(hub()->getMusicSettingType(), 0);
    EXPECT_EQ(hub()->getSoundSettingType(), 1);
    // Sets the values already in force, so no key may appear. Defaults thus stay out of the store
    // until a user changes something.
    hub()->setSoundSettingType(1);
    hub()->setMusicSettingType(0);
    EXPECT_FALSE(KeyValueStore::instance().hasKey("SOUND"));
    EXPECT_FALSE(KeyValueStore::instance().hasKey("MUSIC"));

    hub()->setSoundSettingType(3);
    hub()->setMusicSettingType(1);
    relaunch();
    EXPECT_EQ(hub()->getSoundSettingType(), 3);
    EXPECT_EQ(hub()->getMusicSettingType(), 1);
}

TEST_F(SharerTest, SetterComparesWithTheHeldValueNotTheStore) {
    hub()->setSoundSettingType(2);
    KeyValueStore::instance().setIntegerForKey("SOUND", 0); // someone else wrote the store behind the hub's back
    // The hub still holds 2 and sees no change, so it does not write and the foreign 0 survives.
    // Comparing with the store instead would have put 2 back.
    hub()->setSoundSettingType(2);
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("SOUND", -1), 0);
    EXPECT_EQ(hub()->getSoundSettingType(), 2);
}

TEST_F(SharerTest, ScheduleStartsAnalyticsOnceAfterAFifthOfASecondThenPumpsEveryFiveSeconds) {
    hub()->startSchedule();
    runFrames(11); // 0.183 s
    EXPECT_TRUE(analyticsLines().empty());
    // 13 frames in all make 0.217 s, just past the fifth of a second that 11 frames had not
    // reached.
    runFrames(2);
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{"start 360_Store", "log on"}));
    // This and the next run make 602 frames, a little over 10 s: room for two pumps and no third.
    runFrames(60 * 5 + 2);
    runFrames(60 * 5);
    EXPECT_EQ(analyticsLines(), (std::vector<std::string>{"start 360_Store", "log on", "pump", "pump"}));
    Sharer::purge();
    // Six seconds exceed the pump's period, so a pump still scheduled after the purge would write
    // a line behind "end".
    runFrames(60 * 6);
    EXPECT_EQ(analyticsLines().back(), "end") << "purge ends analytics and stops its pump";
}

TEST_F(SharerTest, BackgroundPausesEffectsThenTellsAnalyticsThenPostsTheNotice) {
    std::vector<std::string> order;
    // Looks at the log and the mixer at the moment the notice arrives, which is what proves the
    // order: both earlier steps must already show. Removed by hand below because it refers to the
    // local vector.
    NotificationCenter::instance().addObserver(this, [&](Ref*) {
        order.push_back(analyticsLines().back());
        order.push_back(Mix_Paused(-1) > 0 ? "effects paused" : "effects playing");
    }, kNotificationDidEnterBackground);
    // Something has to be sounding, as the mixer's count of paused channels would otherwise be 0
    // and read as playing.
    AudioEngine::instance().playEffect("touch.m4a");
    hub()->applicationDidEnterBackground();
    NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(order, (std::vector<std::string>{"background", "effects paused"}));
    EXPECT_FALSE(AudioEngine::instance().isBackgroundMusicPlaying() && Mix_PausedMusic());
}

TEST_F(SharerTest, PausedEffectsGiveTheirVoicesToNewSounds) {
    // Occupies 32 voices, all of which the background call then pauses.
    for (int i = 0; i < 32; ++i) AudioEngine::instance().playEffect("piano/soundA.m4a");
    hub()->applicationDidEnterBackground();
    hub()->applicationWillEnterForeground();
    // Every voice is paused for good; a new sound must still be heard.
    for (int i = 0; i < 40; ++i) ASSERT_GT(AudioEngine::instance().playEffect("touch.m4a"), 0u) << i;
    EXPECT_LT(Mix_Paused(-1), 32);
}

struct ForegroundCase {
    const char* name;
    int musicType;
    bool musicResumed;
};

class SharerForegroundTest : public SharerTest, public ::testing::WithParamInterface<ForegroundCase> {};

TEST_P(SharerForegroundTest, ResumesMusicOnlyWhenMusicIsOnAndAlwaysPostsTheNotice) {
    const ForegroundCase& c = GetParam();
    hub()->setMusicSettingType(c.musicType);
    AudioEngine::instance().playBackgroundMusic("cheer.m4a", true);
    ASSERT_TRUE(AudioEngine::instance().isBackgroundMusicPlaying());
    // Starts from music that is loaded but paused, so the mixer's pause flag afterwards shows
    // whether the foreground call resumed it.
    AudioEngine::instance().pauseAll();
    int posted = 0;
    NotificationCenter::instance().addObserver(this, [&](Ref*) { ++posted; }, kNotificationDidEnterForeground);
    hub()->applicationWillEnterForeground();
    NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(Mix_PausedMusic() == 0, c.musicResumed);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(analyticsLines(), std::vector<std::string>{"foreground"});
    // The audio engine is shared by the whole process, so the looping music is stopped before the
    // next test.
    AudioEngine::instance().stopBackgroundMusic();
}

INSTANTIATE_TEST_SUITE_P(Music, SharerForegroundTest,
                         ::testing::Values(ForegroundCase{"off", 0, false}, ForegroundCase{"on", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- UniqueNotificationCenter --------------------------------------------------------------------------------

class Observer : public Node {
public:
    // The list belongs to the fixture and is shared by both observers, so entries from different
    // observers keep their real order.
    explicit Observer(std::vector<std::string>* calls, std::string name) : calls_(calls), name_(std::move(name)) {}
    void first(Ref* object) { calls_->push_back(name_ + ".first(" + describe(object) + ")"); }
    void second(Ref* object) { calls_->push_back(name_ + ".second(" + describe(object) + ")"); }
    // Turns the received object into text for comparison: "null" for none, the name for a node,
    // and "?" for any other kind.
    static std::string describe(Ref* object) {
        if (!object) return "null";
        auto* node = dynamic_cast<Node*>(object);
        return node ? node->getName() : "?";
    }

private:
    std::vector<std::string>* calls_;
    std::string name_;
};

class UniqueNotificationCenterTest : public SharerTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the centre is reached through the hub it prepares.
        SharerTest::SetUp();
        a_.setName("a");
        b_.setName("b");
        payload_.setName("payload");
    }
    UniqueNotificationCenter* center() { return hub()->shareUniqueNotificationCenter(); }
    std::vector<std::string> calls_;
    Observer a_{&calls_, "a"}, b_{&calls_, "b"};
    Node payload_;
};

TEST_F(UniqueNotificationCenterTest, ASecondRegistrationOfTargetAndNameReplacesTheFirst) {
    LogCapture capture;
    center()->addObserver(&a_, &Observer::first, "n", nullptr);
    // Same target and name, but another method and an object. The post below passes no object, so
    // "a.second(payload)" shows that both were replaced and that the registered object fills the
    // gap.
    center()->addObserver(&a_, &Observer::second, "n", &payload_);
    EXPECT_EQ(center()->getObserverCount(), 1u);
    EXPECT_NE(capture.text().find("add, m_observers count = 1"), std::string::npos);
    center()->postNotification("n");
    EXPECT_EQ(calls_, std::vector<std::string>{"a.second(payload)"});
}

// Objects are given by name because the parameters are built before any fixture, when its nodes do
// not exist yet.
struct PostCase {
    const char* name;
    const char* notification;
    const char* object; // "a", "b", "payload" or null
    std::vector<std::string> expected;
};

class UniqueNotificationPostTest : public UniqueNotificationCenterTest,
                                   public ::testing::WithParamInterface<PostCase> {};

// Registered, oldest first: a for "n" with the payload, b for "n", and an untargeted record for "n".
TEST_P(UniqueNotificationPostTest, OnePostReachesTheNewestMatchOnly) {
    const PostCase& c = GetParam();
    center()->addObserver(&a_, &Observer::first, "n", &payload_);
    center()->addObserver(&b_, &Observer::first, "n", nullptr);
    center()->addObserver(&b_, &Observer::second, "other", nullptr);
    Ref* object = nullptr;
    // Translates the name into the fixture's node. Anything other than "a" or "b" means the
    // payload, and a null name leaves the object null.
    if (c.object) object = std::string(c.object) == "a" ? &a_ : std::string(c.object) == "b" ? static_cast<Ref*>(&b_) : &payload_;
    center()->postNotification(c.notification, object);
    EXPECT_EQ(calls_, c.expected);
}

// The object of a post is compared with the targets, not with the object given at registration:
// posting the payload reaches nobody, though a was registered with it. Posting a passes over the
// newer b and delivers a itself, not the payload.
INSTANTIATE_TEST_SUITE_P(
    Matching, UniqueNotificationPostTest,
    ::testing::Values(PostCase{"NullObjectReachesTheLastRegistered", "n", nullptr, {"b.first(null)"}},
                      PostCase{"ObjectSkipsOtherTargets", "n", "a", {"a.first(a)"}},
                      PostCase{"ObjectMatchingTheNewestTarget", "n", "b", {"b.first(b)"}},
                      PostCase{"ObjectThatIsNoTargetReachesNobody", "n", "payload", {}},
                      PostCase{"UnknownNameDoesNothing", "nothing", nullptr, {}},
                      PostCase{"OtherNameHasItsOwnRecord", "other", nullptr, {"b.second(null)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UniqueNotificationCenterTest, AnUntargetedRecordMatchesEveryObject) {
    center()->addObserver(&a_, [this](Ref* o) { calls_.push_back("untargeted(" + Observer::describe(o) + ")"); }, "n", nullptr);
    center()->removeObserver(&a_, "n");
    // A null target makes the record match whatever object is posted, here a node that is nobody's
    // target. The earlier record was removed, so the single call can come only from this one.
    center()->addObserver(nullptr, [this](Ref* o) { calls_.push_back("untargeted(" + Observer::describe(o) + ")"); }, "n", nullptr);
    center()->postNotification("n", &payload_);
    EXPECT_EQ(calls_, std::vector<std::string>{"untargeted(payload)"});
}

TEST_F(UniqueNotificationCenterTest, RemovingAllOfATargetKeepsTheOthersInOrder) {
    center()->addObserver(&a_, &Observer::first, "n", nullptr);
    center()->addObserver(&b_, &Observer::first, "n", nullptr);
    center()->addObserver(&a_, &Observer::first, "m", nullptr);
    center()->addObserver(&b_, &Observer::second, "m", nullptr);
    LogCapture capture;
    center()->removeAllObservers(&b_);
    EXPECT_NE(capture.text().find("remove, m_observers count = 2"), std::string::npos);
    // Each name had b as its newest record. With those gone both posts fall to a, which also shows
    // that removal covered every name b was registered under.
    center()->postNotification("n");
    center()->postNotification("m");
    EXPECT_EQ(calls_, (std::vector<std::string>{"a.first(null)", "a.first(null)"}));
}

TEST_F(UniqueNotificationCenterTest, ACallbackMayRemoveAndAddRegistrationsWhileThePostRuns) {
    center()->addObserver(&a_, &Observer::first, "n", nullptr);
    // Registered last, so the first post goes to it. It removes its own record while still running
    // and registers a again with the other method.
    center()->addObserver(&b_, [this](Ref*) {
        calls_.push_back("b removes everything");
        center()->removeAllObservers(&b_); // its own record, still in the snapshot
        center()->removeAllObservers(&a_);
        center()->addObserver(&a_, &Observer::second, "n", nullptr);
    }, "n", nullptr);
    center()->postNotification("n");
    // The second post finds just the new record. The list holds a.second once, so the first post
    // did not go on to the record added during it.
    center()->postNotification("n");
    EXPECT_EQ(calls_, (std::vector<std::string>{"b removes everything", "a.second(null)"}));
}

} // namespace
} // namespace eng::test
