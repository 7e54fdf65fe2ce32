// The in-house interstitial without a network: the scheduler's rules on a fixed clock, the ad answers, the
// picture cache (prepared so that the picture is a cache hit) and the layer through the real dispatcher.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "JpegFiles.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/NativeUtils.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/Sharer.h"
#include "Helper/Share/VAds.h"
#include "Helper/Share/VAdsInterstitial.h"
#include "Helper/Share/VAdsInterstitialDelegate.h"
#include "Helper/Share/VAdsInterstitialLayer.h"
#include "JniRegistry.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "platform/TouchInput.h"
#include "render/ImageProbe.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/NineSliceSprite.h"
#include "ui/PopupLayer.h"

using namespace eng;

namespace {

// Days are counted from zero, as in tm_yday: 304 days before November plus 13 make 317, the stored
// day that the scheduler cases treat as today.
constexpr double kNow = 1700000000;      // 2023-11-14 22:13:20 UTC, day of the year 317
constexpr double kMidnight = 1699920000; // 2023-11-14 00:00:00 UTC
// In seconds, counted from midnight: the scheduler cases add it to kMidnight to find the first
// moment at which a new day's ad is allowed.
constexpr int kDailyDelay = 60;
constexpr const char* kPackage = "com.example.tiles";
// A loopback address, so even a cache miss would not reach an outside host. Tests that need the
// picture put it into the cache first.
constexpr const char* kPictureUrl = "http://127.0.0.1:9/ads/tiles.png";

/// Every report of an interstitial, as text.
struct Recorder : VAdsInterstitialDelegate {
    // to_string promotes the bool to int, so this reads "loaded 1" or "loaded 0". The expected
    // lists compare the exact text and order of these lines.
    void onInterstitialAdLoaded(VAdsInterstitial*, bool ok) override { add("loaded " + std::to_string(ok)); }
    void onInterstitialAdShowed(VAdsInterstitial* i) override { add("showed " + id(i)); }
    void onInterstitialAdInstalled(VAdsInterstitial* i) override { add("installed " + id(i)); }
    void onInterstitialAdWillDismiss(VAdsInterstitial* i) override { add("dismiss " + id(i)); }
    void onInterstitialAdClicked(VAdsInterstitial* i) override { add("clicked " + id(i)); }
    void onInterstitialAdImageLoadFaild(VAdsInterstitial*, const char* name) override { add(std::string("image failed ") + name); }
    void onInterstitialAdRequest(bool ok) override { add("request " + std::to_string(ok)); }
    // Dereferences the interstitial, so the reports that carry an id need a live one.
    static std::string id(VAdsInterstitial* i) { return std::to_string(i->getInterstitialId()); }
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Hands over the lines and leaves the list empty, so each check sees just what was reported
    // since the last one.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

void writePng(const std::string& path, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // A plain fill is enough, because the tests look at the picture's size and not at its colours.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 30, 160, 90, 255));
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// The temporary stream is closed when the statement ends, so the file is complete on return; an
// existing file is replaced.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

/// A PNG signature and IHDR chunk claiming `width` x `height`, and nothing after them.
std::string pngHeader(uint32_t width, uint32_t height) {
    // The explicit length of 16 is needed because the literal contains zero bytes: 8 of signature,
    // 4 of chunk length (13) and 4 of chunk type.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the high byte first: 640 becomes 00 00 02 80.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    // Eight bits a channel and colour type 6 (RGBA), then compression, filter and interlace at
    // zero. The result is 29 bytes, without even the chunk's checksum.
    return b + std::string("\x08\x06\0\0\0", 5);
}

// Sets up the process-wide state the ads depend on (clock, time zone, scheduler counters, platform
// handlers) and takes it down again, so that the tests do not influence each other. Most tests go
// through answer(), which feeds a server answer straight to the interstitial, and showAd(), which
// goes on to put the layer on screen.
class VAdsTest : public test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        runFrames(1);
        Director& d = Director::instance();
        d.runWithScene(Scene::create());
        // The ad layer is hung under the notification node, where the tests look it up by its tag.
        Node* overlay = Node::create();
        overlay->setContentSize(d.getWinSize());
        d.setNotificationNode(overlay);
        // Copied before setenv below, which may invalidate the pointer that getenv returned.
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        // Day numbers and midnight depend on the local zone; UTC makes them match kNow and
        // kMidnight on any machine. tzset makes the C library take up the change.
        setenv("TZ", "UTC", 1);
        tzset();
        Clock::setFixedNow(kNow);
        // The failure count lives in the process and not in the scheduler object, so a run blocked
        // by an earlier test would otherwise stay blocked here.
        VAds::resetProcessStateForTests();
        VAds::setDailyDelay(kDailyDelay);
        // Stands in for the Java side: the address is noted instead of opened, and the caller is
        // told that it worked.
        marovel::jni::registerHandler({kNativeUtilsClassName, "openUrl", "(Ljava/lang/String;)Z"}, [this](const jni::Args& a) {
            opened_.push_back(std::get<std::string>(a[0]));
            return jni::Value{true};
        });
        marovel::jni::registerHandler({kNativeUtilsClassName, "checkInstalled", "(Ljava/lang/String;)Z"},
                                      [this](const jni::Args& a) {
                                          asked_.push_back(std::get<std::string>(a[0]));
                                          // Read when the call comes, not when the handler is
                                          // registered, so a test can change installed_ at any
                                          // time after SetUp.
                                          return jni::Value{installed_};
                                      });
    }
    void TearDown() override {
        settleDecodes(); // none may report to this fixture's recorder after it is gone
        // The handlers capture this fixture, so they must go before it does.
        marovel::jni::clearHandlers();
        // Left to the member's destructor, the interstitial would live on until after
        // GameFixture::TearDown has run.
        interstitial_ = nullptr;
        GameFixture::TearDown();
        Clock::setFixedNow(-1);
        VAds::resetProcessStateForTests();
        if (savedTz_.empty()) unsetenv("TZ"); else setenv("TZ", savedTz_.c_str(), 1);
        tzset();
    }
    /// An interstitial reporting to the recorder.
    VAdsInterstitial* interstitial() {
        // Made on first use, so a test that sets interstitial_ to null gets a fresh one, with no
        // ad held, at the next call.
        if (!interstitial_) {
            VAdsInterstitial* made = VAdsInterstitial::create("unit-1", "en", {0, 0}, "360", &recorder_,
                                                               Sharer::shareApp()->vadsPeers());
            // The RefPtr takes a reference of its own and release() gives up the one from
            // create(). Without that release, clearing interstitial_ would not destroy the object,
            // and the test about an outlived interstitial relies on it being destroyed.
            interstitial_ = made;
            made->release();
        }
        return interstitial_.get();
    }
    /// The picture cached under the name the answer of ad `id` downloads it to, so that it is a cache hit.
    std::string cachePicture(int id, int width = 200, int height = 100) {
        const std::string name = VAdsInterstitial::cacheFileName(id, kPictureUrl);
        writePng(dir_.file(name), width, height);
        // The name is built from the id and the kind of picture alone, so this entry is what ties
        // the file to its address. File and entry are both needed for a hit.
        KeyValueStore::instance().setStringForKey(name, kPictureUrl);
        return name;
    }
    /// The ad request's answer, and the picture it leads to decoded.
    void answer(const std::string& json) {
        rapidjson::Document document;
        ASSERT_TRUE(ObjectTools::parseDocument(document, json)) << json;
        // Called directly with the parsed answer, as if the request had just come back, so no
        // network takes part.
        interstitial()->onAdDataReturn(nullptr, document);
        settleDecodes();
    }
    /// Runs frames until every picture decode (on a worker) has been handed over.
    void settleDecodes() {
        TextureCache& cache = Director::instance().getTextureCache();
        // Real time, since the game's clock stands still at kNow. The limit turns a decode that
        // hangs into a failure instead of an endless test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache.pendingDecodes() > 0 && std::chrono::steady_clock::now() < deadline) {
            // A finished decode is handed over during a frame, so waiting alone would not bring
            // the count down; the short sleep leaves the worker time to run.
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(cache.pendingDecodes(), 0u) << "a decode never ended";
    }
    // extra is placed just before the closing brace and has to bring its own comma, as in
    // ",\"recall\":true".
    static std::string adJson(const std::string& extra = "", const std::string& appid = kPackage) {
        return std::string("{\"error\":0,\"id\":7,\"game\":\"") + kPackage + "\",\"appid\":\"" + appid +
               "\",\"imageUrl\":\"" + kPictureUrl + "\"" + extra + "}";
    }
    /// A shown layer for a 200 x 100 picture.
    VAdsInterstitialLayer* showAd(const std::string& json = adJson()) {
        // The order matters: the picture must be cached before the answer asks for it, and the
        // answer must be settled before the ad is ready to show.
        cachePicture(7);
        answer(json);
        EXPECT_TRUE(interstitial()->isReady());
        EXPECT_TRUE(interstitial()->show());
        // Drops the reports of loading and showing, so that a test sees only what its own actions
        // cause.
        recorder_.take();
        return interstitial()->getLayer();
    }
    void tap(Vec2 p) {
        // Press and release happen with no frame between them; the tests read the resulting
        // reports right after this returns.
        input_.down(0, p, 0);
        input_.up(0, p, 0);
    }
    static Vec2 centreOf(Node* node) {
        // The bounding box is in the parent's coordinates, so the parent does the conversion. The
        // node must therefore have a parent.
        const Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    }
    static void setStored(const char* key, int value) {
        // A negative value means that nothing is stored. The key has to be deleted, or the value
        // of the case before would remain.
        if (value < 0) KeyValueStore::instance().deleteValueForKey(key);
        else KeyValueStore::instance().setIntegerForKey(key, value);
    }

    // Declared before interstitial_ and so destroyed after it: the interstitial's delegate
    // outlives the interstitial.
    Recorder recorder_;
    RefPtr<VAdsInterstitial> interstitial_;
    std::vector<std::string> opened_;
    std::vector<std::string> asked_;
    bool installed_ = false;
    TouchInput input_;
    std::string savedTz_;
};

// ---- The scheduler ----

TEST_F(VAdsTest, FrequencyAndDailyRuleDecideWhetherAReturnAsksForAnAd) {
    struct Case {
        const char* name;
        int frequency;   // stored "VADS_FREQUENCE", -1 none
        int shownDay;    // stored "VAD_POP", -1 none
        double now;
        bool allowed;
    };
    // With frequency 1 the day after an ad is allowed from kMidnight + 60 on and refused at + 59.
    // Two days after, the delay no longer applies, so one second past midnight is enough. A stored
    // day one ahead of today, 318 against 317, is held back by the delay as well.
    const Case cases[] = {
        {"no frequency stored: off", -1, -1, kNow, false},
        {"frequency 0: off", 0, -1, kNow, false},
        {"once a day, never shown", 1, -1, kNow, true},
        {"once a day, shown today", 1, 317, kNow, false},
        {"once a day, shown yesterday, within the delay after midnight", 1, 316, kMidnight + kDailyDelay - 1, false},
        {"once a day, shown yesterday, the delay over", 1, 316, kMidnight + kDailyDelay, true},
        {"once a day, shown two days ago", 1, 315, kMidnight + 1, true},
        {"once a day, the clock set back a day, within the delay", 1, 318, kMidnight + 10, false},
        {"each time: shown today does not matter", 2, 317, kNow, true},
        {"each time: a large frequency", 50, 317, kNow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStored(kVAdsFrequencyKey, c.frequency);
        setStored(kVAdsPopKey, c.shownDay);
        Clock::setFixedNow(c.now);
        // The scheduler reads the frequency when it is made, so the old one must go before the
        // next case's value can count.
        Sharer::purge();
        // An allowed case ends in refused requests, which block the run; without this reset the
        // cases after it would all be refused.
        VAds::resetProcessStateForTests();
        LogCapture log;
        EXPECT_EQ(Sharer::shareApp()->shareVAds()->showInterstitial(true), c.allowed);
        // Without a service address an asked-for ad is a refused request; a refused return asks nothing.
        EXPECT_EQ(log.contains("request \"getvads\" refused"), c.allowed) << log.text();
    }
}

TEST_F(VAdsTest, TheFrequencyIsReadOnceWhenTheSchedulerIsMade) {
    setStored(kVAdsFrequencyKey, 2);
    // The first use makes the scheduler, and this is the moment at which it reads the stored 2.
    VAds* ads = Sharer::shareApp()->shareVAds();
    setStored(kVAdsFrequencyKey, 0); // a settings answer later in the run
    EXPECT_EQ(ads->getFrequency(), 2);
    EXPECT_TRUE(ads->showInterstitial(true));
}

TEST_F(VAdsTest, ThreeFailedLoadsInARowBlockTheRunAndASuccessResetsTheCount) {
    setStored(kVAdsFrequencyKey, 2);
    VAds* ads = Sharer::shareApp()->shareVAds();
    // Five failures are reported in all, but the success after the second starts the count again,
    // so the run is blocked at the third failure after it and not earlier.
    ads->onInterstitialAdLoaded(nullptr, false);
    ads->onInterstitialAdLoaded(nullptr, false);
    ads->onInterstitialAdLoaded(nullptr, true);
    EXPECT_EQ(VAds::consecutiveFailures(), 0);
    ads->onInterstitialAdLoaded(nullptr, false);
    ads->onInterstitialAdLoaded(nullptr, false);
    EXPECT_FALSE(ads->isBlocked());
    ads->onInterstitialAdLoaded(nullptr, false);
    EXPECT_TRUE(ads->isBlocked());
}

TEST_F(VAdsTest, RefusedRequestsAreRetriedTwiceThenTheRunIsBlockedAndAsksNoMore) {
    setStored(kVAdsFrequencyKey, 2);
    VAds* ads = Sharer::shareApp()->shareVAds();
    LogCapture log;
    // There is no service address, so each request is refused at once, and the first attempt and
    // both retries happen inside this call. The answer is still true: it says that an ad was asked
    // for, not that one came.
    EXPECT_TRUE(ads->showInterstitial(true));
    size_t refused = 0;
    // Counts the refusals of this request alone: the ten characters before "refused" must be the
    // quoted name and a space.
    for (size_t at = log.text().find("refused"); at != std::string::npos; at = log.text().find("refused", at + 1))
        refused += log.text().compare(at - 10, 10, "\"getvads\" ") == 0;
    EXPECT_EQ(refused, 3u) << log.text();
    EXPECT_TRUE(ads->isBlocked());
    // The wish to present survives the block, although no further request is made.
    EXPECT_TRUE(ads->wantsToPresent());
    // Cleared so that the check below sees the second call alone.
    log.clear();
    EXPECT_FALSE(ads->showInterstitial(true));
    EXPECT_FALSE(log.contains("getvads")) << log.text();
}

// ---- The answer ----

TEST_F(VAdsTest, RequestCarriesTheSevenValuesAndTheLastId) {
    // The values given to create() in interstitial(), with w and h from its size of {0, 0}. There
    // is no "lastId" yet, because no answer has brought an id.
    const std::map<std::string, std::string> expected = {{"r", "api/vads"}, {"pv", "1"},     {"unit", "unit-1"},
                                                         {"lang", "en"},    {"channel", "360"}, {"w", "0"},
                                                         {"h", "0"}};
    EXPECT_EQ(interstitial()->getParameters(), expected);
    // An answer without a game gives no ad, but its id is remembered all the same and goes out
    // with the next request.
    answer("{\"error\":0,\"id\":12,\"game\":\"\"}");
    EXPECT_EQ(VAdsInterstitial::lastAdId(), "12");
    LogCapture log;
    interstitial()->loadAd(true);
    EXPECT_TRUE(log.contains("param id = 12  staticLastId = 12")) << log.text();
    EXPECT_EQ(interstitial()->getParameters().at("lastId"), "12");
}

TEST_F(VAdsTest, AnswersThatGiveNoAdAndThoseThatDo) {
    struct Case {
        const char* name;
        std::string json;
        bool installedNow;
        bool installedBefore;
        std::vector<std::string> reports;
        bool askedInstalled;
        int heldId = 0; // an ad without a picture is held, not shown
    };
    // 4 + 252 = 256 characters, one more than a package name may have.
    const std::string longName = "com." + std::string(252, 'a');
    // The "asked" column shows the order of the checks: a bad game, appid or address is refused
    // before the platform is asked about the package, while expiry and a missing picture are
    // looked at after that. An ad whose expiry equals kNow is already over. The far expiry,
    // 4102444800, lies above 2147483647, the largest signed 32-bit number, so a narrower type
    // would misread it.
    const std::vector<Case> cases = {
        {"an ad", adJson(), false, false, {"request 1", "loaded 1"}, true},
        {"an error answer", "{\"error\":3,\"id\":7}", false, false, {"request 0", "loaded 0"}, false},
        {"no error field", "{\"id\":7}", false, false, {"request 0", "loaded 0"}, false},
        {"no game", "{\"error\":0,\"id\":7,\"imageUrl\":\"http://h/a.png\"}", false, false, {"request 1", "loaded 0"}, false},
        {"installed now", adJson(), true, false, {"request 1", "installed 7", "loaded 0"}, true},
        {"installed before, no recall", adJson(), false, true, {"request 1", "installed 7", "loaded 0"}, true},
        {"installed before, recalled", adJson(",\"recall\":true"), false, true, {"request 1", "installed 7", "loaded 1"}, true},
        {"expired this second", adJson(",\"expire\":1700000000"), false, false, {"request 1", "loaded 0"}, true},
        {"expires next second", adJson(",\"expire\":1700000001"), false, false, {"request 1", "loaded 1"}, true},
        {"expiry beyond 32 bits", adJson(",\"expire\":4102444800"), false, false, {"request 1", "loaded 1"}, true},
        {"game not a package name", "{\"error\":0,\"id\":7,\"game\":\"com.example;rm -rf\",\"imageUrl\":\"http://h/a.png\"}",
         false, false, {"request 1", "loaded 0"}, false},
        {"game too long", "{\"error\":0,\"id\":7,\"game\":\"" + longName + "\",\"imageUrl\":\"http://h/a.png\"}", false,
         false, {"request 1", "loaded 0"}, false},
        {"appid that changes the store address", adJson("", "com.example.tiles&referrer=x"), false, false,
         {"request 1", "loaded 0"}, false},
        {"javascript url", "{\"error\":0,\"id\":7,\"game\":\"com.example.tiles\",\"url\":\"javascript:alert(1)\",\"imageUrl\":\"" +
                               std::string(kPictureUrl) + "\"}",
         false, false, {"request 1", "loaded 0"}, false},
        {"picture from a file address", "{\"error\":0,\"id\":7,\"game\":\"com.example.tiles\",\"imageUrl\":\"file:///etc/passwd\"}",
         false, false, {"request 1", "loaded 0"}, false},
        {"no picture address", "{\"error\":0,\"id\":7,\"game\":\"com.example.tiles\"}", false, false, {"request 1", "loaded 0"}, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An installed game is remembered in the store under this key; without the deletion one
        // case would decide the next.
        KeyValueStore::instance().deleteValueForKey(std::string("in_") + kPackage);
        if (c.installedBefore) KeyValueStore::instance().setBoolForKey(std::string("in_") + kPackage, true);
        installed_ = c.installedNow;
        asked_.clear();
        cachePicture(7);
        // A new interstitial for each case, so that an ad held from the case before cannot pass
        // for this one's.
        interstitial_ = nullptr;
        answer(c.json);
        EXPECT_EQ(recorder_.take(), c.reports);
        // The last report tells whether the ad loaded, so the list of reports must not be empty.
        const bool ready = c.reports.back() == "loaded 1";
        EXPECT_EQ(interstitial()->isReady(), ready);
        EXPECT_EQ(interstitial()->getInterstitialId(), ready ? 7 : c.heldId);
        EXPECT_EQ(!asked_.empty(), c.askedInstalled);
        // A game found installed now must also be remembered, so that it still counts once the
        // platform no longer reports it.
        EXPECT_EQ(KeyValueStore::instance().getBoolForKey(std::string("in_") + kPackage, false),
                  c.installedNow || c.installedBefore);
        EXPECT_TRUE(VAdsInterstitial::hasMoreAds());
    }
}

TEST_F(VAdsTest, IdZeroEndsTheAdsForTheRunWithoutAskingAgain) {
    answer("{\"error\":0,\"id\":0,\"game\":\"com.example.tiles\"}");
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"request 1", "loaded 0"}));
    EXPECT_FALSE(VAdsInterstitial::hasMoreAds());
    LogCapture log;
    // The load fails at once: "loaded 0" arrives without a "request" line before it, because
    // nothing was sent.
    interstitial()->loadAd(true);
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"loaded 0"}));
    EXPECT_FALSE(log.contains("getvads")) << log.text();
}

TEST_F(VAdsTest, CacheFileNameFollowsThePictureAddress) {
    // The ending is recognised whatever its case and in spite of a query behind it. "jpeg" becomes
    // "jpg", and an address with no ending is taken for a JPEG too.
    EXPECT_EQ(VAdsInterstitial::cacheFileName(7, "http://h/a.PNG"), "vad7.png");
    EXPECT_EQ(VAdsInterstitial::cacheFileName(7, "http://h/a.png?size=2"), "vad7.png");
    EXPECT_EQ(VAdsInterstitial::cacheFileName(12, "http://h/a.jpeg"), "vad12.jpg");
    EXPECT_EQ(VAdsInterstitial::cacheFileName(-3, "http://h/picture"), "vad-3.jpg");
}

TEST_F(VAdsTest, PackageNamesAndWebAddressesFromTheServer) {
    for (const char* good : {"com.example", "a.b_c.D9", "com.example.tiles_2"}) EXPECT_TRUE(VAdsInterstitial::isPackageName(good)) << good;
    // The limit is 255 characters including the "a.": 2 + 253 passes and 2 + 254 does not.
    EXPECT_TRUE(VAdsInterstitial::isPackageName("a." + std::string(253, 'b')));
    EXPECT_FALSE(VAdsInterstitial::isPackageName("a." + std::string(254, 'b')));
    // A name needs at least two parts joined by dots, each beginning with a letter; anything
    // beyond ASCII letters, digits and underscores is refused, even a line end at the very end.
    for (const char* bad : {"", "com", "com.", ".com", "com..x", "1com.x", "com.9x", "com.ex-ample", "com.example&id=x",
                            "com.example#x", "com/example", "com.ex ample", "com.\xc3\xa9t\xc3\xa9", "com.example\n"})
        EXPECT_FALSE(VAdsInterstitial::isPackageName(bad)) << bad;
    // The length is given so that the zero byte becomes part of the string. A check that stopped
    // at the zero would see "com.ex" and accept it.
    EXPECT_FALSE(VAdsInterstitial::isPackageName(std::string("com.ex\0ample", 12)));

    for (const char* good : {"https://example.com/a?b=c#d", "http://127.0.0.1:8080/", "HTTPS://Example.com"})
        EXPECT_TRUE(VAdsInterstitial::isWebAddress(good)) << good;
    for (const char* bad : {"", "javascript:alert(1)", "http://", "https:///path", "http://?q", "ftp://example.com",
                            "//example.com", "market://details?id=com.example", "file:///etc/passwd",
                            "https://exa mple.com", "https://example.com/\n", "intent://x#Intent;end"})
        EXPECT_FALSE(VAdsInterstitial::isWebAddress(bad)) << bad;
}

// ---- The picture ----

TEST_F(VAdsTest, APictureThatCannotBeLoadedLeavesTheCacheAndTheStore) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // Each case fails at a later step: the first bytes, the size in the header, the decoding. The
    // second file is 29 bytes long, yet its pixels would take 40000 x 40000 x 4 = 6.4 billion
    // bytes, so it must be refused from the header. The third has an acceptable size and fails
    // only on its data.
    const Case cases[] = {
        {"not a picture", "<html>not found</html>", "not a PNG or JPEG picture"},
        {"a header promising gigabytes", pngHeader(40000, 40000), "picture too large (40000 x 40000)"},
        {"a damaged PNG", pngHeader(64, 64) + std::string(100, '\x55'), "cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = cachePicture(7);
        // Replaces the good file but leaves the store entry, so the bad bytes are still taken as a
        // cache hit.
        writeBytes(dir_.file(name), c.bytes);
        interstitial_ = nullptr;
        LogCapture log;
        answer(adJson());
        EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"request 1", "image failed vad7.png", "loaded 0"}));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_FALSE(interstitial()->isReady());
        // Both halves of the cache entry must go, the file and the stored address, so that the bad
        // picture is not a hit again.
        EXPECT_FALSE(std::filesystem::exists(dir_.file(name)));
        EXPECT_FALSE(KeyValueStore::instance().hasKey(name));
    }
}

TEST_F(VAdsTest, AScanBombIsRefusedOffTheFramePathAndANormalProgressiveJpegShows) {
    const std::string jpegUrl = "http://127.0.0.1:9/ads/tiles.jpg";
    const std::string json = std::string("{\"error\":0,\"id\":7,\"game\":\"") + kPackage + "\",\"appid\":\"" +
                             kPackage + "\",\"imageUrl\":\"" + jpegUrl + "\"}";
    const std::string name = VAdsInterstitial::cacheFileName(7, jpegUrl);
    const std::string normal = test::progressiveJpeg(320, 200);
    struct Case {
        const char* name;
        std::string bytes;
        bool shown;
    };
    // Both files share the same header and size, so a look at the dimensions cannot tell them
    // apart; the number of scans does, with the limit at 100.
    const Case cases[] = {
        {"a normal progressive JPEG", normal, true},
        {"its last scan repeated 300 times", test::withRepeatedLastScan(normal, 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interstitial_ = nullptr;
        // Cached by hand, because cachePicture writes a PNG and files it under another address.
        writeBytes(dir_.file(name), c.bytes);
        KeyValueStore::instance().setStringForKey(name, jpegUrl);
        LogCapture log;
        rapidjson::Document document;
        ASSERT_TRUE(ObjectTools::parseDocument(document, json));
        // Does what answer() does but without waiting for the decode, so that the state in between
        // can be checked.
        interstitial()->onAdDataReturn(nullptr, document);
        EXPECT_TRUE(interstitial()->isLoadingPicture()) << "the decode is not on this frame";
        EXPECT_FALSE(interstitial()->isReady());
        settleDecodes();
        EXPECT_FALSE(interstitial()->isLoadingPicture());
        EXPECT_EQ(interstitial()->isReady(), c.shown);
        EXPECT_EQ(std::filesystem::exists(dir_.file(name)), c.shown) << "a refused picture leaves the cache";
        EXPECT_EQ(KeyValueStore::instance().hasKey(name), c.shown);
        if (c.shown) {
            EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"request 1", "loaded 1"}));
            EXPECT_EQ(interstitial()->getPicture()->getPixelsWide(), 320);
            EXPECT_TRUE(interstitial()->show());
            runFrames(20);
            // The ad must be off the screen before the next case, since one layer is shown at a
            // time; the reports of showing and closing are then dropped.
            interstitial()->getLayer()->dismiss(false);
            runFrames(3);
            recorder_.take();
        } else {
            EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"request 1", "image failed vad7.jpg", "loaded 0"}));
            const std::string& text = log.text();
            size_t lines = 0;
            // Counts how often the log names the file: the refusal must be logged once and not
            // repeated by each step that passes the failure on.
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++lines;
            EXPECT_EQ(lines, 1u) << text;
            EXPECT_TRUE(log.contains("cannot decode " + dir_.file(name) + ": more than 100 scans")) << text;
        }
    }
}

TEST_F(VAdsTest, AnAnswerThatComesWhileAPictureDecodesGetsItsOwnPicture) {
    cachePicture(7, 200, 100);
    cachePicture(8, 300, 150);
    std::string second = adJson();
    // The six characters are "id":7 with its quotes. The address stays the same, but the cache
    // name follows the id, so the two ads find different files.
    second.replace(second.find("\"id\":7"), 6, "\"id\":8");
    for (const std::string& json : {adJson(), second}) {
        rapidjson::Document document;
        ASSERT_TRUE(ObjectTools::parseDocument(document, json));
        // No frame runs between the two answers, so the first decode cannot have been handed over
        // when the second answer arrives.
        interstitial()->onAdDataReturn(nullptr, document); // the first picture is still decoding
    }
    settleDecodes();
    ASSERT_TRUE(interstitial()->isReady());
    EXPECT_EQ(interstitial()->getPicture()->getPixelsWide(), 300) << "the picture of the ad whose link it opens";
    // Two requests but one "loaded": the picture that was overtaken reports nothing.
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"request 1", "request 1", "loaded 1"}));
}

TEST(ImageProbe, ReadsTheSizeFromPngAndJpegHeadersOnly) {
    testutil::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
        int width, height;
    };
    // SOI, an APP0 segment, a DQT-sized filler segment, then SOF2 (progressive) with height 300, width 500.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x06JFIF\xFF\xDB\x00\x04\x00\x00\xFF\xC2\x00\x0B\x08\x01\x2C\x01\xF4\x03", 27);
    // JPEG gives the height first: 01 2C is 300 and 01 F4 is 500, so the expected size is 500 x
    // 300. The PNG cut at 20 bytes still has its width but no height. In the overlong segment the
    // length FF F0 promises 65520 bytes that the file does not have.
    const Case cases[] = {
        {"png", pngHeader(640, 480), true, 640, 480},
        {"jpeg", jpeg, true, 500, 300},
        {"png cut inside its header", pngHeader(640, 480).substr(0, 20), false, 0, 0},
        {"png of zero width", pngHeader(0, 480), false, 0, 0},
        {"jpeg with image data before any frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0},
        {"jpeg segment running past the file", std::string("\xFF\xD8\xFF\xE0\xFF\xF0", 6), false, 0, 0},
        {"gif", "GIF89a\x10\x00\x10\x00", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("p"), c.bytes);
        ImageDimensions size;
        EXPECT_EQ(probeImageDimensions(dir.file("p"), size), c.readable);
        if (c.readable) {
            EXPECT_EQ(size.width, c.width);
            EXPECT_EQ(size.height, c.height);
        }
    }
    ImageDimensions size;
    EXPECT_FALSE(probeImageDimensions(dir.file("missing"), size));
}

// ---- The layer ----

TEST(VAdsInterstitialLayerFit, FourRulesForTheDisplayedWidth) {
    struct Case {
        const char* name;
        Size texels;
        float scaleX;
        Size win;
        int rule;
        float width;
    };
    // A margin of 40 leaves 680 x 1240 of a 720 x 1280 window. Rule 1 caps a picture already 680
    // wide. Rule 2 enlarges by 1.75 where the width allows it: 200 becomes 350. For 500 x 1200
    // that would give 875 x 2100, too much both ways, so rule 3 fits the height: 1240 / 1200 * 500
    // = 516.7. For 500 x 300 the 525 of height fits and the 875 of width does not: rule 4, 680.
    const Case cases[] = {
        {"200 x 100 on 720 x 1280 at one pixel a unit", {200, 100}, 1, {720, 1280}, 2, 350},
        {"wider than the screen", {1600, 400}, 1, {720, 1280}, 1, 680},
        {"exactly the screen less 40", {680, 300}, 1, {720, 1280}, 1, 680},
        {"too tall to grow: fitted to the height", {500, 1200}, 1, {720, 1280}, 3, 1240.0f / 1200 * 500},
        {"tall and wide: the width caps", {700, 760}, 1.05f, {720, 1280}, 3, 680},
        {"too wide to grow, short enough", {500, 300}, 1, {720, 1280}, 4, 680},
        {"a 1080-wide phone on the 768-unit layout", {400, 200}, 1080.0f / 768, {768, 1365.33f}, 2, 400 / (1080.0f / 768) * 1.75f},
        // Fitted by both sides: a picture too tall for the width rules is narrowed to the height.
        {"64 x 4096: narrowed to the height", {64, 4096}, 540.0f / 768, {768, 1365.33f}, 2, 1325.33f / 4096 * 64},
        {"wide rule, too tall: narrowed to the height", {800, 2000}, 1, {720, 1280}, 1, 1240.0f / 2000 * 800},
        {"4096 x 64: the width rule holds", {4096, 64}, 540.0f / 768, {768, 1365.33f}, 1, 728},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The texels are first divided by scaleX, the pixels in one unit: 700 texels at 1.05 are
        // 666.7 units, just under the 680 at which rule 1 would apply.
        const VAdsInterstitialLayer::Fit fit = VAdsInterstitialLayer::fitWidth(c.texels, c.scaleX, c.win);
        EXPECT_EQ(fit.rule, c.rule);
        EXPECT_NEAR(fit.width, c.width, 0.01);
        char line[64];
        // The log carries the rule and the final width, after any narrowing to the height: 800 x
        // 2000 under rule 1 logs 496.0 and not 680.
        snprintf(line, sizeof line, "VAdsInterstitialLayer %d w = %.1f", c.rule, c.width);
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

TEST_F(VAdsTest, LayerShowsThePictureAtItsFittedSizeWithBadgeAndCloseButton) {
    // Begun before showAd(), because the lines on the fitted size are written while the layer is
    // being made.
    LogCapture log;
    VAdsInterstitialLayer* layer = showAd();
    ASSERT_NE(layer, nullptr);
    Node* overlay = Director::instance().getNotificationNode();
    EXPECT_EQ(overlay->getChildByTag(kVAdsInterstitialLayerTag), layer);
    EXPECT_EQ(layer->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(layer->getOpacity(), 220);
    const Size win = Director::instance().getWinSize();
    // 540 pixels for 768 units: 200 texels are 284.4 units at one texel a pixel, shown 1.75 times as wide.
    const float v = 540.0f / 768, w = 200 / v * 1.75f, h = w / 2;
    EXPECT_TRUE(log.contains("rs = (284.4, 142.2)")) << log.text();
    EXPECT_TRUE(log.contains("VAdsInterstitialLayer 2 w = 497.8")) << log.text();
    // The scale from texels to units: 497.8 / 200 = 2.49, logged with one decimal.
    EXPECT_TRUE(log.contains("VAdsInterstitialLayer 5 scale = 2.5")) << log.text();
    const Rect picture = layer->getPicture()->getBoundingBox();
    EXPECT_NEAR(picture.size.width, w, 0.01);
    EXPECT_NEAR(picture.size.height, h, 0.01);
    EXPECT_NEAR(picture.origin.x, (win.width - w) / 2, 0.01);
    Sprite* close = layer->getCloseButton();
    EXPECT_EQ(close->getAnchorPoint(), Vec2(0, 0));
    // The anchor is the button's lower left corner, placed 10 units inside the same corner of the
    // picture. The badge mirrors this at the lower right.
    EXPECT_NEAR(close->getPositionX(), win.width / 2 - w / 2 + 10, 0.01);
    EXPECT_NEAR(close->getPositionY(), win.height / 2 - h / 2 + 10, 0.01);
    EXPECT_FLOAT_EQ(close->getScaleX(), 1) << "the close button keeps its own size";
    EXPECT_EQ(close->getOpacity(), 200);
    Sprite* badge = layer->getBadge();
    EXPECT_EQ(badge->getAnchorPoint(), Vec2(1, 0));
    EXPECT_NEAR(badge->getPositionX(), win.width / 2 + w / 2 - 10, 0.01);
    EXPECT_EQ(badge->getOpacity(), 200);

    // Slides up from below in 0.3 s; the badge pulses to 1.1 times its own size and back every second.
    EXPECT_FLOAT_EQ(layer->getPositionY(), -win.height);
    // Thirty frames are half a second: the slide of 0.3 s is over and the pulse is at its peak.
    // Thirty more bring the badge back to its own size.
    runFrames(30);
    EXPECT_NEAR(badge->getScaleX(), 1.1f, 0.01);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 0);
    runFrames(30);
    EXPECT_NEAR(badge->getScaleX(), 1, 0.01);
    EXPECT_FALSE(interstitial()->show()) << "one layer at a time";
}

TEST_F(VAdsTest, APictureOfAnyShapeFitsTheFrameAndTheWayOutStaysOnScreen) {
    const Size win = Director::instance().getWinSize();
    const Rect screen{0, 0, win.width, win.height};
    // The hundredth of a unit absorbs rounding, since fitted pictures touch the edge of the frame
    // exactly.
    auto inside = [](const Rect& outer, const Rect& r) {
        return r.origin.x >= outer.origin.x - 0.01f && r.origin.y >= outer.origin.y - 0.01f &&
               r.origin.x + r.size.width <= outer.origin.x + outer.size.width + 0.01f &&
               r.origin.y + r.size.height <= outer.origin.y + outer.size.height + 0.01f;
    };
    // The two extremes: one is narrowed to a sliver by the height, the other flattened by the
    // width, so buttons that scaled with the picture or clung to its corners could become tiny or
    // leave the screen.
    for (const Size texels : {Size{64, 4096}, Size{4096, 64}}) {
        SCOPED_TRACE(std::to_string(int(texels.width)) + " x " + std::to_string(int(texels.height)));
        interstitial_ = nullptr;
        cachePicture(7, int(texels.width), int(texels.height));
        answer(adJson());
        ASSERT_TRUE(interstitial()->show());
        recorder_.take();
        VAdsInterstitialLayer* layer = interstitial()->getLayer();
        // Long enough for the slide of 0.3 s to end; the tap below is aimed at where the button
        // stands on the screen at that moment.
        runFrames(20);
        EXPECT_TRUE(inside({20, 20, win.width - 40, win.height - 40}, layer->getPicture()->getBoundingBox()));
        for (Sprite* button : {layer->getCloseButton(), layer->getBadge()}) {
            const Rect box = button->getBoundingBox();
            EXPECT_TRUE(inside(screen, box)) << "on screen";
            EXPECT_GE(box.size.width, button->getContentSize().width * 0.99f) << "its own size";
            // The badge may be caught anywhere in its pulse between 1 and 1.1, so the bounds allow
            // for that and a little rounding.
            EXPECT_LE(box.size.width, button->getContentSize().width * 1.11f) << "its own size";
        }
        Sprite* close = layer->getCloseButton();
        EXPECT_GE(close->getBoundingBox().size.height, 40) << "big enough for a finger";
        tap(centreOf(close));
        EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"dismiss 7"}));
        EXPECT_TRUE(opened_.empty());
        // The layer slides out before it is removed; the next picture can be shown only after
        // that.
        runFrames(20);
        EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), nullptr);
    }
}

TEST_F(VAdsTest, TheNewestLayerOwnsTheTouchesAndBackClosesTheAdFirst) {
    Helper* helper = Sharer::shareApp()->shareHelper();
    // Looked up anew at each call, because the dialog comes and goes during the test.
    auto quitDialog = [] { return PopupLayer::getPopupLayer(kQuitDialogTag); };

    // Back over the ad closes the ad, as on a phone; it raises no dialog.
    VAdsInterstitialLayer* layer = showAd();
    runFrames(20);
    // Called directly in place of the back key. With no ad up it would raise the quit dialog, so
    // the missing dialog shows that the ad took the call.
    helper->popupEndGame();
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"dismiss 7"}));
    EXPECT_EQ(quitDialog(), nullptr);
    runFrames(20);
    EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), nullptr);

    // A dialog raised over a shown ad (a notice, a prompt) takes the touches: its button over the picture
    // only closes the dialog.
    interstitial_ = nullptr;
    cachePicture(7, 400, 800); // tall: the dialog's buttons lie over the picture
    answer(adJson());
    ASSERT_TRUE(interstitial()->show());
    recorder_.take();
    layer = interstitial()->getLayer();
    runFrames(20);
    PopupLayer::create("Are you sure to quit?", "", helper, "End Game", "Play On")->show(kQuitDialogTag);
    ASSERT_NE(quitDialog(), nullptr);
    runFrames(20);
    // Buttons count from zero in the order of the labels, so 1 is "Play On".
    NineSliceSprite* playOn = quitDialog()->getButton(1);
    // If the layout changed and the button no longer lay over the picture, the checks below would
    // pass without proving anything.
    ASSERT_TRUE(layer->getPicture()->getBoundingBox().containsPoint(centreOf(playOn))) << "the fixture's premise";
    tap(centreOf(playOn));
    EXPECT_TRUE(opened_.empty()) << "the store page did not open";
    EXPECT_TRUE(recorder_.take().empty()) << "no click counted";
    runFrames(20);
    EXPECT_EQ(quitDialog(), nullptr);
    EXPECT_FALSE(Director::instance().isEndRequested());
    // With the dialog gone the ad has its touches again, and back now closes it.
    EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), layer);
    helper->popupEndGame();
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"dismiss 7"}));
    EXPECT_EQ(quitDialog(), nullptr);
}

TEST_F(VAdsTest, TappingThePictureOpensTheStorePageAndRemovesTheAd) {
    VAdsInterstitialLayer* layer = showAd();
    runFrames(20);
    tap(centreOf(layer->getPicture()));
    EXPECT_EQ(opened_, (std::vector<std::string>{"market://details?id=com.example.tiles"}));
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"clicked 7", "dismiss 7"}));
    // Noted now, because the picture is released together with the ad and could not be asked
    // afterwards.
    const std::string path = interstitial()->getPicture()->getPath();
    runFrames(3); // removed 0.02 s later
    EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), nullptr);
    EXPECT_EQ(interstitial()->getLayer(), nullptr);
    EXPECT_FALSE(interstitial()->isReady());
    // The picture's texture must leave the cache along with the ad, or each ad shown would keep
    // its memory.
    EXPECT_EQ(Director::instance().getTextureCache().getTextureForKey(path), nullptr);
}

TEST_F(VAdsTest, WithoutAStorePackageTheWebAddressOpensAndWithNeitherNothingDoes) {
    struct Case {
        const char* name;
        std::string fields;
        std::vector<std::string> opened;
        std::vector<std::string> reports;
    };
    const std::string picture = std::string(",\"imageUrl\":\"") + kPictureUrl + "\"";
    // Without any address the tap still removes the ad, but it does not count as a click.
    const Case cases[] = {
        {"url", ",\"url\":\"https://example.com/tiles\"", {"https://example.com/tiles"}, {"clicked 7", "dismiss 7"}},
        {"neither", "", {}, {"dismiss 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened_.clear();
        interstitial_ = nullptr;
        // Written out here because adJson() always adds an appid, which would lead to the store
        // page.
        VAdsInterstitialLayer* layer = showAd("{\"error\":0,\"id\":7,\"game\":\"com.example.tiles\"" + picture + c.fields + "}");
        runFrames(20);
        tap(centreOf(layer->getPicture()));
        EXPECT_EQ(opened_, c.opened);
        EXPECT_EQ(recorder_.take(), c.reports);
        runFrames(3);
        EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), nullptr);
    }
}

TEST_F(VAdsTest, CloseButtonBrightensWhilePressedAndSlidesTheAdOut) {
    VAdsInterstitialLayer* layer = showAd();
    runFrames(20);
    Sprite* close = layer->getCloseButton();
    const Vec2 at = centreOf(close);
    // Press and release are sent separately, so that the brightened state between them can be
    // seen. Closing happens on release.
    input_.down(0, at, 0);
    EXPECT_EQ(close->getOpacity(), 255);
    input_.up(0, at, 0);
    EXPECT_EQ(close->getOpacity(), 200);
    EXPECT_EQ(recorder_.take(), (std::vector<std::string>{"dismiss 7"}));
    EXPECT_TRUE(opened_.empty());
    // Six frames in, the layer is partway down and still attached, so the pointer may be used;
    // eight more finish the slide and remove it.
    runFrames(6);
    EXPECT_LT(layer->getPositionY(), 0) << "sliding down";
    runFrames(8);
    EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), nullptr);
    EXPECT_FALSE(interstitial()->isReady());
}

TEST_F(VAdsTest, TouchesElsewhereAreSwallowedAndChangeNothing) {
    int sceneTouches = 0;
    auto* below = EventListenerTouchOneByOne::create();
    // Counts the touch and claims it, as a game scene under the ad would. The test on outliving
    // shows the same listener receiving a touch once the ad is gone, so a count of zero here means
    // that the ad swallowed it.
    below->onTouchBegan = [&](Touch*, Event*) { return ++sceneTouches, true; };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(below, 1);
    VAdsInterstitialLayer* layer = showAd();
    runFrames(20);
    tap({5, 5});
    // Pressed on the close button, released elsewhere: no dismissal.
    input_.down(0, centreOf(layer->getCloseButton()), 0);
    input_.up(0, {5, 5}, 0);
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_TRUE(recorder_.take().empty());
    EXPECT_EQ(layer->getCloseButton()->getOpacity(), 200);
    EXPECT_EQ(Director::instance().getNotificationNode()->getChildByTag(kVAdsInterstitialLayerTag), layer);
    // The listener holds a reference to a local variable, so it must not outlive this test.
    Director::instance().getEventDispatcher().removeEventListener(below);
}

TEST_F(VAdsTest, AnInterstitialOutlivedByItsLayerOrSchedulerIsForgotten) {
    // Stored before anything here uses Sharer, since the scheduler reads its frequency once, when
    // it is made.
    setStored(kVAdsFrequencyKey, 2);
    VAdsInterstitialLayer* layer = showAd();
    // Keeps the layer alive after its removal, so that it can still be examined and could still
    // wrongly claim touches.
    RefPtr<VAdsInterstitialLayer> keep(layer);
    interstitial_ = nullptr; // the interstitial goes while its layer is up
    runFrames(20);
    tap(centreOf(layer->getPicture())); // no interstitial to open or report to: the layer only goes
    runFrames(3);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_TRUE(opened_.empty());
    // Gone from the screen but still held: it claims no touch any more.
    int touches = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(below, 1);
    tap({5, 5});
    EXPECT_EQ(touches, 1);
    Director::instance().getEventDispatcher().removeEventListener(below);

    // A scheduler purged while its interstitial is still held elsewhere (a transfer in flight).
    VAds* ads = Sharer::shareApp()->shareVAds();
    // Makes the scheduler prepare an interstitial of its own; the reference taken next keeps that
    // one alive when the scheduler goes.
    ads->hideAndPrepareInterstitial(true);
    RefPtr<VAdsInterstitial> held(ads->getInterstitial());
    Sharer::purge();
    runFrames(1); // the scheduler was auto-released: it goes with the pool
    // The interstitial does not own its delegate, so the departing scheduler has to clear the
    // pointer. Otherwise the load below would report to a destroyed object.
    EXPECT_EQ(held->getDelegate(), nullptr);
    held->loadAd(true); // reports to nobody
}

} // namespace
