// The in-house interstitial against local servers: an ad that becomes ready after the player came back is
// shown at once, pictures come over https as given, and a picture beyond the download cap is a failed load.
#include "NetFixture.h"

#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/Sharer.h"
#include "Helper/Share/VAds.h"
#include "Helper/Share/VAdsInterstitial.h"
#include "Helper/Share/VAdsInterstitialDelegate.h"
#include "Helper/Share/VAdsInterstitialLayer.h"
#include "base/Clock.h"
#include "platform/PlatformHooks.h"
#include "storage/KeyValueStore.h"

#include <cstdlib>
#include <ctime>

using namespace nettest;

namespace {

// Turns each delegate call into one line of text, in order of arrival, so a test can compare the
// whole course of a load with a list. The flags are written as 1 or 0.
struct Recorder : VAdsInterstitialDelegate {
    void onInterstitialAdLoaded(VAdsInterstitial*, bool ok) override { lines.push_back("loaded " + std::to_string(ok)); }
    void onInterstitialAdImageLoadFaild(VAdsInterstitial*, const char* name) override {
        lines.push_back(std::string("image failed ") + name);
    }
    void onInterstitialAdRequest(bool ok) override { lines.push_back("request " + std::to_string(ok)); }
    std::vector<std::string> lines;
};

class VAdsNetTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // The pinned zone and clock give local times that are the same on every machine. tzset
        // makes the C library take up the changed TZ.
        setenv("TZ", "UTC", 1);
        tzset();
        eng::Clock::setFixedNow(1700000000);
        VAds::resetProcessStateForTests();
        picture_ = testutil::TempDir::read(MAROVEL_RESOURCES_DIR "/res/textures/check.png"); // 160 x 160 texels
        ASSERT_FALSE(picture_.empty());
        pictures_.http().Get("/ad.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture_, "image/png");
        });
        // 9 << 20 is 9,437,184 bytes, above the 8,388,608 of 8 MiB. The body is no real PNG, so
        // only its size and declared type matter here.
        pictures_.http().Get("/huge.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(9u << 20, 'x'), "image/png");
        });
    }
    void TearDown() override {
        // The URL is process-wide and names a server that lived in the test's body, so it must not
        // be left for the next test.
        eng::launchOptions().serviceUrl.clear();
        Sharer::purge();
        eng::Clock::setFixedNow(-1);
        VAds::resetProcessStateForTests();
        NetFixture::TearDown();
    }
    // The id 4 comes back in the names the tests look for: "show_4" in the analytics log and
    // "vad4.png" as the key of the picture.
    static std::string adAnswer(const std::string& imageUrl) {
        return "{\"error\":0,\"id\":4,\"game\":\"com.example.tiles\",\"appid\":\"com.example.tiles\",\"imageUrl\":\"" +
               imageUrl + "\"}";
    }
    eng::Node* adLayer() const { return overlay_->getChildByTag(kVAdsInterstitialLayerTag); }

    // Declared before the server whose handler reads it, so it is destroyed after that server.
    std::string picture_;
    LocalServer pictures_;
};

TEST_F(VAdsNetTest, AnAdReadyAfterThePlayerCameBackIsShownAtOnce) {
    pictures_.start();
    LocalServer service;
    // The answer is held back until releaseStalled, which leaves the request open while the test
    // plays the second trip away and back.
    service.stallOn("/", adAnswer(pictures_.url("/ad.png")));
    service.start();
    eng::launchOptions().serviceUrl = service.url("/?");
    eng::KeyValueStore::instance().setIntegerForKey(kVAdsFrequencyKey, 2);
    Sharer* hub = Sharer::shareApp();
    hub->applicationWillEnterForeground(); // the first return: the ad is asked for
    ASSERT_TRUE(service.waitForArrivals(1));
    hub->applicationDidEnterBackground(); // away and back while it loads
    hub->applicationWillEnterForeground();
    pumpFrames(5);
    EXPECT_EQ(adLayer(), nullptr);
    // The second return finds nothing to show, but the wish to present stays set. That wish lets
    // the late ad appear without a third return.
    EXPECT_TRUE(hub->shareVAds()->wantsToPresent());

    service.releaseStalled(); // the answer, then its picture: shown without another return
    ASSERT_TRUE(pumpUntil([&] { return adLayer() != nullptr; }));
    EXPECT_FALSE(hub->shareVAds()->wantsToPresent());
    EXPECT_TRUE(hub->shareVAds()->isBlocked());
    EXPECT_EQ(pictures_.countSeen("/ad.png"), 1u);
    const std::string log = testutil::TempDir::read(dir_.file("analytics.log"));
    EXPECT_NE(log.find("event VAD_SHOW show_4"), std::string::npos) << log;
    // Shown once per run: the next return asks nothing.
    const size_t asked = service.arrivals().size();
    hub->applicationDidEnterBackground();
    hub->applicationWillEnterForeground();
    pumpFrames(5);
    EXPECT_EQ(service.arrivals().size(), asked);
}

TEST_F(VAdsNetTest, PicturesComeOverHttpsAsGivenAndNotBeyondTheDownloadCap) {
    LocalServer secure(MAROVEL_TEST_CERT, MAROVEL_TEST_KEY);
    secure.http().Get("/ad.png", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(picture_, "image/png");
    });
    secure.start();
    pictures_.start();
    struct Case {
        // Names the picture's URL in the service's answer and the exact lines the recorder must
        // hold afterwards.
        const char* name;
        std::string imageUrl;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"https, kept https", secure.url("/ad.png"), {"request 1", "loaded 1"}},
        {"beyond 8 MiB", pictures_.url("/huge.png"), {"request 1", "image failed vad4.png", "loaded 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer service;
        service.http().Post("/", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(adAnswer(c.imageUrl), "application/json");
        });
        service.start();
        eng::launchOptions().serviceUrl = service.url("/?");
        Recorder recorder;
        VAdsInterstitial* interstitial = VAdsInterstitial::create("unit", "en", {0, 0}, "360", &recorder,
                                                                           Sharer::shareApp()->vadsPeers());
        interstitial->loadAd(true);
        // Waiting for at least the expected number of lines lets a surplus one through to the
        // exact comparison below, where it fails the case.
        ASSERT_TRUE(pumpUntil([&] { return recorder.lines.size() >= c.reports.size(); }, 20));
        EXPECT_EQ(recorder.lines, c.reports);
        EXPECT_EQ(interstitial->isReady(), c.reports.back() == "loaded 1");
        // The recorder ends with this turn of the loop, so the interstitial must forget it before
        // the release and the last frame.
        interstitial->setDelegate(nullptr);
        interstitial->release();
        pumpFrames(1);
    }
    EXPECT_EQ(secure.countSeen("/ad.png"), 1u);
    // Both cases use id 4 and so the same key. The https case runs first, and its URL must still
    // be there after the oversized picture failed, so the order of the cases matters.
    EXPECT_EQ(eng::KeyValueStore::instance().getStringForKey("vad4.png"), secure.url("/ad.png"))
        << "the picture beyond the cap is not in the cache";
}

} // namespace
