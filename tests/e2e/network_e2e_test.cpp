// The real program against a settings server of the test's own: one POST after the splash per day, its
// answer stored; no address, no request.
#include "LocalServer.h"
#include "RunnerFixture.h"

#include <chrono>

namespace {

using marovel::test::readFile;

// An hour later it is 23:13:20, still the same UTC day, while two days later is 16 November, so
// the offsets used below fall clearly inside and outside one day.
constexpr long long kEpoch = 1700000000; // 2023-11-14 22:13:20 UTC

class Network : public marovel::test::Runner {
protected:
    void SetUp() override {
        Runner::SetUp();
        // The answer is registered before the server starts, so the first request already finds
        // it.
        server_.http().Post("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"error\":0,\"newVersion\":4,\"af\":1}", "application/json");
        });
        server_.start();
    }
    /// A headless run past the splash that waits for the network, on the clock at `epoch` (UTC).
    marovel::test::RunResult play(long long epoch, bool withServer = true) {
        // waitnet gives the request at most 15 s; the short wait after it leaves the program six
        // more frames before the run ends.
        std::vector<std::string> args = {"--headless", "--size", "270x480", "--clock", std::to_string(epoch),
                                         "--script", writeScript("wait 1\nwaitnet 15\nwait 0.1\n").string()};
        if (withServer) args.insert(args.end(), {"--service-url", server_.url("/?")});
        // Fixes the day boundary whatever the machine's zone: one hour east of UTC, kEpoch + 3600
        // would already read 00:13:20 of the next day.
        setenv("TZ", "UTC", 1);
        return run(args);
    }
    std::string store() { return readFile(file("data/UserDefault.xml")); }
    nettest::LocalServer server_;
};

// The runs share one data folder and one server, so the request count adds up over them: 1, still
// 1, then 2.
TEST_F(Network, OneSettingsRequestPerDayAndItsAnswerStored) {
    const auto first = play(kEpoch);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(server_.seen().size(), 1u);
    EXPECT_EQ(server_.seen()[0].body, "lang=en&platformId=360&r=api%2Fsetting&version=2&");
    EXPECT_NE(store().find("VADS_FREQUENCE"), std::string::npos) << store();
    EXPECT_NE(store().find("NEW_VERSION"), std::string::npos) << store();
    EXPECT_NE(readFile(file("data/analytics.log")).find("event network setting_good"), std::string::npos);

    // The same day: nothing sent. Two days later: asked again.
    ASSERT_EQ(play(kEpoch + 3600).exitCode, 0);
    EXPECT_EQ(server_.seen().size(), 1u);
    ASSERT_EQ(play(kEpoch + 2 * 86400).exitCode, 0);
    EXPECT_EQ(server_.seen().size(), 2u);
}

TEST_F(Network, WithoutAServiceAddressNothingLeavesTheProgram) {
    const auto r = play(kEpoch, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The server is running all the same, so an empty list means that nothing was sent, not that
    // nobody listened.
    EXPECT_TRUE(server_.seen().empty());
    EXPECT_NE(r.err.find("no service address"), std::string::npos) << r.err;
    EXPECT_EQ(store().find("VADS_FREQUENCE"), std::string::npos);
}

TEST_F(Network, WaitnetFailsTheScriptWhenTheServerNeverAnswers) {
    nettest::LocalServer stalled;
    stalled.stallOn("/");
    stalled.start();
    const auto begin = std::chrono::steady_clock::now();
    const auto r = run({"--headless", "--size", "270x480", "--service-url", stalled.url("/?"), "--script",
                        writeScript("wait 1\nwaitnet 1.5\n").string()});
    // Headless game time need not follow the wall clock, so the real clock shows that waitnet
    // truly waited its 1.5 s.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 1.5);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("the network is still busy"), std::string::npos) << r.err;
    // One arrival proves that the run failed on an unanswered request, not for lack of one.
    EXPECT_EQ(stalled.arrivals().size(), 1u);
}

} // namespace
