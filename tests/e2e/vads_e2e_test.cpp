// The in-house interstitial played through the real program against a service of the test's own on
// 127.0.0.1: the ad after a return to the game, its picture at the fitted size for the frame, a tap that opens
// the store page through the bridge, and the answers that must show nothing and open nothing.
#include "LocalServer.h"
#include "RunnerFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <mutex>

namespace {

using marovel::test::Json;
using marovel::test::readFile;
namespace fs = std::filesystem;

constexpr long long kEpoch = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr const char* kPackage = "com.example.pianoduet";
// Past the splash and its settings request, then away and back: the scheduler asks for its ad.
constexpr const char* kReturn = "wait 1\nwaitnet 15\nbackground\nforeground\nwaitnet 15\nwait 0.5\n";

class VAdsFlow : public marovel::test::Runner {
protected:
    // The base fixture is set up first, since the helpers here use its folder. The routes are
    // added before the server starts, and each test begins with a valid ad as the answer.
    void SetUp() override {
        Runner::SetUp();
        // The sample ad of the local reference service: 320 x 480 texels.
        picture_ = readFile(MAROVEL_BUILD_DIR "/devserver/pictures/piano_duet.png");
        ASSERT_FALSE(picture_.empty());
        server_.http().Post("/", [this](const httplib::Request& request, httplib::Response& response) {
            // Ad requests and the program's other posts share one address and differ in the "r"
            // parameter. Whatever is not an ad request gets the settings answer.
            const bool ad = request.get_param_value("r") == "api/vads";
            response.set_content(ad ? adAnswer() : "{\"error\":0,\"newVersion\":2,\"af\":2}", "application/json");
        });
        // The picture is looked up at request time, so a test can swap it by assigning picture_.
        // That member has no lock, so assign it between runs.
        server_.http().Get("/ad.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture_, "image/png");
        });
        server_.start();
        setAd(ad());
    }
    /// An ad answer for the sample picture; `fields` replace or add members.
    std::string ad(const std::string& fields = "") const {
        // `fields` is pasted in as raw JSON and must start with a comma. It takes the place of the
        // default appid, so a caller that still wants an appid has to include it.
        return "{\"error\":0,\"id\":1,\"game\":\"" + std::string(kPackage) + "\",\"imageUrl\":\"" +
               server_.url("/ad.png") + "\"" + (fields.empty() ? ",\"appid\":\"" + std::string(kPackage) + "\"" : fields) + "}";
    }
    // Takes the lock because the server's handler reads the answer while the test's thread sets
    // it.
    void setAd(const std::string& answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = answer;
    }
    std::string adAnswer() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answer_;
    }
    /// A headless run on the clock with the service, the Java side's log and `extra` flags.
    marovel::test::RunResult play(const std::string& script, const std::string& size = "540x960",
                                  const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--size", size, "--clock", std::to_string(kEpoch),
                                         "--service-url", server_.url("/?"), "--java-log", file("java.log").string(),
                                         "--script", writeScript(script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // Set in the test's own environment before the run, so that a program started from it sees
        // local time as UTC.
        setenv("TZ", "UTC", 1);
        return run(args);
    }
    size_t adRequests() const {
        size_t n = 0;
        // Bodies arrive form encoded, so the slash of "api/vads" is looked for as %2F. The server
        // keeps what it has seen across runs, so the count grows through a test, and a test with
        // several runs must compare differences.
        for (const nettest::SeenRequest& r : server_.seen()) n += r.body.find("r=api%2Fvads") != std::string::npos;
        return n;
    }
    /// The analytics events, in order, without their frame numbers.
    std::vector<std::string> adEvents() {
        std::vector<std::string> events;
        std::istringstream in(readFile(file("data/analytics.log")));
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("event VAD_");
            // Skips the six characters of "event ", so a line ending in "event VAD_SHOW show_1"
            // gives "VAD_SHOW show_1". Lines with other events are dropped.
            if (at != std::string::npos) events.push_back(line.substr(at + 6));
        }
        return events;
    }
    // Looks at the overlay's direct children alone. The pointer leads into `dump`, which must
    // outlive its use.
    static const Json* adLayer(const Json& dump) {
        for (const Json& child : dump["overlay"]["children"].array)
            if (child["type"].string == "VAdsInterstitialLayer") return &child;
        return nullptr;
    }
    std::string picture_;
    nettest::LocalServer server_;
    // Guards answer_, which the test sets and the server's handler reads.
    std::mutex mutex_;
    std::string answer_;
};

TEST_F(VAdsFlow, AfterAReturnTheAdIsShownFittedToTheFrameAndATapOpensItsStorePage) {
    struct Frame {
        const char* size;
        float designHeight;
        float width; // 540 px: 455 units at one texel a pixel, too wide to grow, fits the screen less 40;
                     // 1080 px: 228 units, shown 1.75 times as wide
        const char* rule;
    };
    // Both frames are 9:16, so a width of 768 units gives 768 * 16 / 9 = 1365.333 units of height.
    // The small one is limited by 768 - 40 = 728; the large one has 1080 / 768 pixels a unit, so
    // 320 texels are 227.6 units, times 1.75 = 398.2.
    for (const Frame& f : {Frame{"540x960", 1365.333f, 728, "VAdsInterstitialLayer 4 w = 728.0"},
                           Frame{"1080x1920", 1365.333f, 320 / (1080.0f / 768) * 1.75f, "VAdsInterstitialLayer 2 w = 398.2"}}) {
        SCOPED_TRACE(f.size);
        // Clears the store and the analytics log of the round before, so that the events compared
        // below belong to this run.
        fs::remove_all(file("data"));
        const std::string shot = std::string("vads_") + f.size + ".png";
        char tap[64];
        // Aims at the middle of the screen, where the picture is centred: 1365.333 / 2 prints as
        // 682.7.
        snprintf(tap, sizeof tap, "tap 384 %.1f\n", f.designHeight / 2);
        const auto r = play(std::string(kReturn) + "dump ad.json\nscreenshot " + shot + "\n" + tap + "wait 0.1\ndump after.json\n",
                            f.size);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(f.rule), std::string::npos) << r.err;

        const Json dump = readJson(file("ad.json"));
        const Json* layer = adLayer(dump);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ((*layer)["tag"].number, 999);
        EXPECT_EQ((*layer)["y"].number, 0) << "slid in";
        const Json& picture = (*layer)["children"].array.at(0);
        const auto& box = picture["bbox"].array;
        EXPECT_NEAR(box.at(2).number, f.width, 0.1);
        // The sample picture is 320 x 480, so its height is 1.5 times its width at whatever size
        // it is shown.
        EXPECT_NEAR(box.at(3).number, f.width * 1.5, 0.1);
        EXPECT_NEAR(box.at(0).number + box.at(2).number / 2, 384, 0.1);
        EXPECT_NEAR(box.at(1).number + box.at(3).number / 2, f.designHeight / 2, 0.1);
        const fs::path screens = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens";
        fs::create_directories(screens);
        fs::copy_file(file(shot), screens / shot, fs::copy_options::overwrite_existing);

        // The tap closes the ad as well as opening the store page.
        EXPECT_EQ(adLayer(readJson(file("after.json"))), nullptr);
        const std::string java = readFile(file("java.log"));
        EXPECT_NE(java.find("\"method\": \"openUrl\", \"signature\": \"(Ljava/lang/String;)Z\", \"args\": "
                            "[\"market://details?id=com.example.pianoduet\"]"),
                  std::string::npos)
            << java;
        EXPECT_EQ(adEvents(), (std::vector<std::string>{"VAD_REQUEST AD_GOT", "VAD_SHOW show_1", "VAD_CLICK click_1"}));
    }
    std::vector<std::string> bodies;
    // The server outlives both rounds of the loop, so one request from each is expected here, with
    // the same body.
    for (const nettest::SeenRequest& seen : server_.seen())
        if (seen.body.find("api%2Fvads") != std::string::npos) bodies.push_back(seen.body);
    EXPECT_EQ(bodies, std::vector<std::string>(2, "channel=360&h=0&lang=en&lastId=&pv=1&r=api%2Fvads&unit=marovel-vads&w=0&"));
}

TEST_F(VAdsFlow, AnswersThatMustShowNothingOpenNothing) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> extra;
        size_t requests;
        std::vector<std::string> events;
    };
    const std::vector<std::string> threeGot = {"VAD_REQUEST AD_GOT", "VAD_REQUEST AD_GOT", "VAD_REQUEST AD_GOT"};
    // An answer with id 0 ends the asking after one request. The other answers carry an ad that is
    // refused, and the program asks again up to three requests in all.
    const std::vector<Case> cases = {
        {"no more ads", "{\"error\":0,\"id\":0}", {}, 1, {"VAD_REQUEST AD_GOT"}},
        {"expired", ad(",\"appid\":\"com.example.pianoduet\",\"expire\":1699999999"), {}, 3, threeGot},
        {"a package name that changes the store address", ad(",\"appid\":\"com.example.pianoduet&referrer=x\""), {}, 3, threeGot},
        {"a javascript address", ad(",\"url\":\"javascript:alert(document.cookie)\""), {}, 3, threeGot},
        {"installed", ad(), {"--installed", kPackage}, 3,
         {"VAD_REQUEST AD_GOT", "VAD_INSTALL install_1", "VAD_REQUEST AD_GOT", "VAD_INSTALL install_1",
          "VAD_REQUEST AD_GOT", "VAD_INSTALL install_1"}},
    };
    // Requests add up over the cases, so each case is measured from the count left by the one
    // before.
    size_t before = adRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file("data"));
        setAd(c.answer);
        // The tap lands mid-screen, where an ad's picture would be, and comes after the dump, so a
        // hidden but live ad would show up as an openUrl in the Java log. 270x480 is also 9:16, so
        // the middle is again near 682.
        const auto r = play(std::string(kReturn) + "dump d.json\ntap 384 682\nwait 0.1\n", "270x480", c.extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(adLayer(readJson(file("d.json"))), nullptr);
        EXPECT_EQ(readFile(file("java.log")).find("openUrl"), std::string::npos);
        EXPECT_EQ(adRequests() - before, c.requests);
        EXPECT_EQ(adEvents(), c.events);
        before = adRequests();
    }
    // The data folder is cleared at the start of a case, not at its end, so this reads the store
    // left by the last one. The "installed" case must therefore stay last.
    EXPECT_NE(readFile(file("data/UserDefault.xml")).find("in_com.example.pianoduet"), std::string::npos)
        << "the installed app is remembered";
}

TEST_F(VAdsFlow, ThreeFailedLoadsBlockTheRestOfTheRun) {
    setAd("{\"error\":5,\"error_info\":\"no inventory\"}");
    const auto r = play(std::string(kReturn) + "background\nforeground\nwaitnet 15\nwait 0.5\ndump d.json\n", "270x480");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // kReturn makes the first return, which uses up the three requests; the script then leaves and
    // returns again. This test has a single run on a new server, so the plain count will do.
    EXPECT_EQ(adRequests(), 3u) << "the second return asks nothing";
    EXPECT_EQ(adEvents(), (std::vector<std::string>{"VAD_REQUEST AD_FAILED", "VAD_REQUEST AD_FAILED", "VAD_REQUEST AD_FAILED"}));
    EXPECT_EQ(adLayer(readJson(file("d.json"))), nullptr);
}

TEST_F(VAdsFlow, APictureOfAnyShapeFitsTheFrameAndBackClosesTheAd) {
    struct Shape {
        int width, height;
    };
    // One shape far too tall and one far too wide, at 64 to 1, so that each side of the frame in
    // turn sets the limit.
    for (const Shape shape : {Shape{64, 4096}, Shape{4096, 64}}) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, shape.width, shape.height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 60, 40, 255));
        ASSERT_EQ(IMG_SavePNG(surface, file("shape.png").c_str()), 0);
        SDL_FreeSurface(surface);
        // Replaces what /ad.png serves from the next run on. The answer from SetUp still fits, as
        // it names the address and not the size.
        picture_ = readFile(file("shape.png"));
        for (const char* size : {"540x960", "1080x1920"}) {
            const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height) + "_" + size;
            SCOPED_TRACE(name);
            fs::remove_all(file("data"));
            const std::string shot = "vads_" + name + ".png";
            const auto r = play(std::string(kReturn) + "dump ad.json\nscreenshot " + shot +
                                    "\nkey back\nwait 0.5\ndump after.json\n",
                                size);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const Json shown = readJson(file("ad.json"));
            const Json* layer = adLayer(shown);
            ASSERT_NE(layer, nullptr);
            // Children: the picture, the badge, the close button. The picture fits the frame less 20 a side;
            // the badge and the button keep their own size (56 x 30 and 44 x 44 units) and stay on screen.
            const auto& children = (*layer)["children"].array;
            // Asserted before the children are indexed below.
            ASSERT_EQ(children.size(), 3u);
            const auto& picture = children[0]["bbox"].array;
            // 19.9 is the margin of 20 units less 0.1 for rounding. The four checks hold the
            // picture inside the frame on each side.
            EXPECT_GE(picture[0].number, 19.9);
            EXPECT_GE(picture[1].number, 19.9);
            EXPECT_LE(picture[0].number + picture[2].number, 768 - 19.9);
            EXPECT_LE(picture[1].number + picture[3].number, 1365.33 - 19.9);
            for (const Json& button : {children[1], children[2]}) {
                const auto& box = button["bbox"].array;
                // 44 is the smaller of the two widths, so one bound serves the badge at 56 and the
                // button at 44. Scaled down along with a thin picture, they would fall below it.
                EXPECT_GE(box[2].number, 44) << "own size";
                EXPECT_GE(box[0].number, 0);
                EXPECT_GE(box[1].number, 0);
                EXPECT_LE(box[0].number + box[2].number, 768);
                // The design height is 1365.333, so the bound leaves a little room for rounding.
                EXPECT_LE(box[1].number + box[3].number, 1365.34);
            }
            const fs::path screens = fs::path(MAROVEL_BUILD_DIR) / "e2e_screens";
            fs::create_directories(screens);
            fs::copy_file(file(shot), screens / shot, fs::copy_options::overwrite_existing);

            const Json after = readJson(file("after.json"));
            EXPECT_EQ(adLayer(after), nullptr) << "back closed the ad";
            // An empty overlay shows that the key press was used up by the ad and did not also
            // reach the game's own handling of back.
            EXPECT_EQ(after["overlay"]["children"].array.size(), 0u) << "and raised no dialog";
        }
    }
}

} // namespace
