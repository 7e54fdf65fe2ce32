// The JSON queue, the maintenance stop, the picture cache and the daily settings, against local servers.
#include "NetFixture.h"

#include "Helper/Share/NetWork/FileGetter.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/Sharer.h"
#include "Helper/Share/UserData.h"
#include "base/Clock.h"
#include "math/Random.h"
#include "platform/PlatformHooks.h"
#include "storage/KeyValueStore.h"
#include "ui/PopupLayer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace nettest;

namespace {

/// Receives JSON answers and file callbacks, in order.
struct Receiver : eng::Ref {
    // A missing "error" field and an explicit -1 both leave -1 in `error`, so `hasError` tells
    // them apart: the body {} gives -1 with false, a broken body gives -1 with true.
    struct Answer {
        std::string tag;
        int error;
        bool hasError;
        std::string info;
    };
    // Copies what the tests compare out of the document, so nothing here depends on the document
    // after the callback. An "error_info" that is missing or not a string becomes "".
    void onJson(const VHttpExtraInfo* extra, rapidjson::Document& document) {
        const rapidjson::Value* error = ObjectTools::member(document, "error");
        const rapidjson::Value* info = ObjectTools::member(document, "error_info");
        answers.push_back({extra->getTag(), ObjectTools::toInt(error, -1), error != nullptr,
                           info && info->IsString() ? info->GetString() : ""});
    }
    // An empty path means the download failed. The tests compare whole (name, path) pairs and rely
    // on their order.
    void onFile(const std::string& tag, const std::string& path) { files.emplace_back(tag, path); }
    std::vector<Answer> answers;
    std::vector<std::pair<std::string, std::string>> files;
};

// Fixes time zone and clock, and owns the server and the receiver. The server is not started here:
// a test or a derived fixture adds its routes first, then calls start().
class QueueTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // The settings rules compare days of the local calendar, so the zone has to be fixed
        // before a day is worked out. tzset() makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        eng::Clock::setFixedNow(1700000000); // 2023-11-14 22:13:20 UTC, day of the year 317
        // The reference that came with `new` is given back once receiver_ holds its own, which
        // leaves the fixture as the owner.
        receiver_ = new Receiver();
        receiver_->release();
    }
    // The service address, the Sharer and the clock are shared by the whole process and would leak
    // into the next test. The base class then waits for the workers while server_ still exists,
    // since members are destroyed only after TearDown().
    void TearDown() override {
        eng::launchOptions().serviceUrl.clear();
        Sharer::purge();
        eng::Clock::setFixedNow(-1);
        NetFixture::TearDown();
    }
    /// A JSON request through `queue` with one POST value.
    VHttpRequest* jsonRequest(VHttpLib& queue, const std::string& url, const std::string& tag) {
        VHttpRequest* request = queue.createHttpRequest(url.c_str(), VHttpRequest::kMethodPost);
        // The tag also travels in the body ("tag=wait3&"), so the server's records show which
        // request arrived, and in what order.
        request->addPOSTValue("tag", tag);
        VHttpExtraInfo* info = VHttpExtraInfo::create();
        info->setTag(tag);
        // The tag in the extra info is the one cancelRequestByTag() looks for and onJson()
        // records.
        info->setJsonCallback(receiver_.get(), jsonSelector(&Receiver::onJson));
        request->setExtraInfo(info);
        return request;
    }
    std::string analyticsLog() { return testutil::TempDir::read(dir_.file("analytics.log")); }
    size_t maintenancePopups() {
        size_t n = 0;
        // The comparison adds 1 for a child that is a PopupLayer and 0 for any other node.
        for (const auto& child : overlay_->getChildren()) n += dynamic_cast<PopupLayer*>(child.get()) != nullptr;
        return n;
    }

    LocalServer server_;
    eng::RefPtr<Receiver> receiver_;
};

// Sends one request per case, each to a route named by its index, and checks both what the caller
// receives and what the log says about it.
TEST_F(QueueTest, AnswersDecodeIntoTheEnvelopeAndTheLogNamesTheCause) {
    // 5 + 1,000,000 characters stay below the 1 MiB cap (1,048,576), so this body reaches the
    // parser and is refused there for its nesting, not for its size.
    const std::string deep = "{\"a\":" + std::string(1000000, '[');
    // Valid JSON whose wrapper adds 8 characters to a string already as long as the cap, so size
    // is the one thing wrong with it.
    const std::string overCap = "{\"x\":\"" + std::string(VHttpRequest::kDefaultMaxResponseSize, 'x') + "\"}";
    // libcurl reports a write error when its write callback does not take the data. The text is
    // asked of the library because its wording may differ between versions.
    const std::string writeError = "error_buffer is " + std::string(curl_easy_strerror(CURLE_WRITE_ERROR)) +
                                   ", error code = " + std::to_string(CURLE_WRITE_ERROR);
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool hasError;
        int error;
        std::string info;
        std::string logged; ///< a line of the log that names what happened
    };
    // Offsets count bytes from 0: the broken object ends after 11 characters, where another member
    // should follow, and the first bad UTF-8 byte comes after the 6 characters {"x":". For status
    // 500 and 302 the body's "error":0 is not believed. The transfer itself went well, so
    // libcurl's text is empty and its code 0, and the log adds the HTTP status.
    const std::vector<Case> cases = {
        {"success", 200, "{\"error\":0,\"x\":1}", true, 0, "", "VHttpLib::response = {\"error\":0,\"x\":1}"},
        {"an empty object has no error field", 200, "{}", false, -1, "", "VHttpLib::response = {}"},
        {"plain text", 200, "maintenance page", true, -2, "error json format", "######### error json format"},
        {"a broken object", 200, "{\"error\":0,", true, -1, "error json format",
         "VHttpLib::decodeResponse() - not valid JSON at offset 11"},
        {"a string that is not UTF-8", 200, "{\"x\":\"\xc0\xaf\xff\"}", true, -1, "error json format",
         "not valid JSON at offset 6 (Invalid encoding in string.)"},
        {"nested a million deep", 200, deep, true, -1, "error json format", "not valid JSON at offset"},
        {"a server error", 500, "{\"error\":0}", true, -1, "error_buffer is , error code = 0",
         "error reason: error_buffer is , error code = 0 (HTTP status 500)"},
        {"a redirect", 302, "{\"error\":0}", true, -1, "error_buffer is , error code = 0", "(HTTP status 302)"},
        {"a body over the cap", 200, overCap, true, -1, writeError, writeError + " (body over the 1 MiB cap)"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The handler keeps its own copy of the case: server_ belongs to the fixture and outlives
        // this test's local list.
        server_.http().Post("/" + std::to_string(i), [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
    }
    server_.start();
    VHttpLib queue(8);
    eng::LogCapture capture;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Both records are emptied for each case, so answers[0] and the captured text belong to
        // this case alone.
        receiver_->answers.clear();
        capture.clear();
        queue.sendRequest(jsonRequest(queue, server_.url("/" + std::to_string(i)), cases[i].name));
        ASSERT_TRUE(pumpUntil([&] { return !receiver_->answers.empty(); }));
        EXPECT_EQ(receiver_->answers[0].hasError, cases[i].hasError);
        EXPECT_EQ(receiver_->answers[0].error, cases[i].error);
        EXPECT_EQ(receiver_->answers[0].info, cases[i].info);
        EXPECT_TRUE(capture.contains(cases[i].logged)) << capture.text();
        // However long the body, the log quotes its start and says how long it was.
        EXPECT_LT(capture.text().size(), 10000u);
    }
    // Failed answers must give their place back just as good ones do, or the queue would fill up
    // and stop sending.
    EXPECT_EQ(queue.runningCount(), 0u);
}

// The body ends its own line and goes on with text that looks like a log entry. The log must show
// it escaped, on a single line.
TEST_F(QueueTest, AServerCannotWriteLinesOfItsOwnIntoTheLog) {
    server_.http().Post("/", [](const httplib::Request&, httplib::Response& res) {
        // After CR LF and the imitation comes ESC [2K, the terminal sequence that erases a line.
        res.set_content("{\"error\":0}\r\nVHttpLib::response = {\"forged\":1}\x1b[2K", "application/json");
    });
    server_.start();
    VHttpLib queue(8);
    std::vector<std::string> lines;
    const eng::LogSink previous = eng::setLogSink([&](eng::LogLevel, const char*, const std::string& line) {
        lines.push_back(line);
    });
    queue.sendRequest(jsonRequest(queue, server_.url("/"), "forged"));
    const bool answered = pumpUntil([&] { return !receiver_->answers.empty(); });
    // The sink writes to the local `lines`, so the old one is put back before the assertion, which
    // may leave the test early.
    eng::setLogSink(previous);
    ASSERT_TRUE(answered);
    // The doubled backslashes stand for the visible characters \r, \n and \x1b, which the log
    // writes in place of the control bytes.
    const std::string quoted = "VHttpLib::response = {\"error\":0}\\r\\nVHttpLib::response = {\"forged\":1}\\x1b[2K";
    EXPECT_NE(std::find(lines.begin(), lines.end(), quoted), lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
        // rfind with position 0 matches only at the start of the line, so the imitation may appear
        // inside the quoted body but may not open a line.
        EXPECT_NE(line.rfind("VHttpLib::response = {\"forged\"", 0), 0u) << line;
    }
}

// A file address is refused by the transfer, not by sendRequest(): the caller gets an ordinary
// answer with error -1 and libcurl's code 1, unsupported protocol.
TEST_F(QueueTest, TransportFailuresReachTheCallerWithLibcurlsText) {
    VHttpLib queue(8);
    queue.sendRequest(jsonRequest(queue, "file:///etc/hostname", "local file"));
    ASSERT_TRUE(pumpUntil([&] { return !receiver_->answers.empty(); }));
    EXPECT_EQ(receiver_->answers[0].error, -1);
    EXPECT_EQ(receiver_->answers[0].info, "error_buffer is " + std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)) +
                                              ", error code = 1");
}

// Waiting requests are taken last in, first out: with wait1, wait2 and wait3 queued, the first
// free place goes to wait3 and the next to wait2.
TEST_F(QueueTest, EightRunAndTheMostRecentWaitingStartsFirst) {
    server_.stallOn("/stall");
    server_.start();
    VHttpLib queue(8);
    for (int i = 0; i < 8; ++i) queue.sendRequest(jsonRequest(queue, server_.url("/stall"), "run" + std::to_string(i)));
    for (const char* tag : {"wait1", "wait2", "wait3"}) queue.sendRequest(jsonRequest(queue, server_.url("/stall"), tag));
    EXPECT_EQ(queue.runningCount(), 8u);
    EXPECT_EQ(queue.waitingCount(), 3u);
    // The first eight may arrive in any order. Waiting for them here makes index 8 certain to be
    // the first request that had to wait.
    ASSERT_TRUE(server_.waitForArrivals(8));

    // Handling one running request frees one place: the last one queued takes it.
    queue.cancelRequestByTag("run0", true);
    ASSERT_TRUE(server_.waitForArrivals(9));
    EXPECT_EQ(server_.arrivals()[8].body, "tag=wait3&");
    queue.cancelRequestByTag("run1", true);
    ASSERT_TRUE(server_.waitForArrivals(10));
    EXPECT_EQ(server_.arrivals()[9].body, "tag=wait2&");
    EXPECT_EQ(queue.waitingCount(), 1u);

    // A waiting request cancelled by its tag reaches its caller as a cancelled answer.
    queue.cancelRequestByTag("wait1", false);
    EXPECT_EQ(queue.waitingCount(), 0u);
    // No frame is pumped in this test, so the answers for run0, run1 and wait1 must have been
    // delivered inside the cancel calls, in that order.
    ASSERT_EQ(receiver_->answers.size(), 3u);
    EXPECT_EQ(receiver_->answers[2].tag, "wait1");
    EXPECT_EQ(receiver_->answers[2].info, "canceled request manuly");
    EXPECT_EQ(receiver_->answers[0].tag, "run0");
    EXPECT_EQ(receiver_->answers[0].error, -1);
}

// The queue has room for two, so the second send is refused because the request has already
// started, not for lack of a place. The count stays at 1, and one answer arrives, not two.
TEST_F(QueueTest, ARequestThatCannotStartTakesNoPlace) {
    VHttpLib queue(2);
    VHttpRequest* request = jsonRequest(queue, "http://127.0.0.1:1/", "twice");
    EXPECT_TRUE(queue.sendRequest(request));
    EXPECT_FALSE(queue.sendRequest(request)); // already started
    EXPECT_EQ(queue.runningCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return queue.runningCount() == 0; }));
    EXPECT_EQ(receiver_->answers.size(), 1u);
}

TEST_F(QueueTest, ADuplicateOfAWaitingRequestWaitsToo) {
    server_.stallOn("/stall");
    server_.start();
    VHttpLib queue(1);
    queue.sendRequest(jsonRequest(queue, server_.url("/stall"), "first"));
    queue.sendRequest(jsonRequest(queue, server_.url("/stall"), "second"));
    // A duplicate of the running one is started all the same when there is room; here there is none.
    EXPECT_EQ(queue.runningCount(), 1u);
    EXPECT_EQ(queue.waitingCount(), 1u);
    VHttpLib roomy(4);
    // Address, body and tag are the same, yet both run: this queue does not merge equal requests.
    // FileGetter does so for pictures, as a later test shows.
    roomy.sendRequest(jsonRequest(roomy, server_.url("/stall"), "a"));
    roomy.sendRequest(jsonRequest(roomy, server_.url("/stall"), "a"));
    EXPECT_EQ(roomy.runningCount(), 2u);
}

// Walks through one maintenance period: two answers open it, a request one second before its end
// is dropped, and a request at the end itself is sent.
TEST_F(QueueTest, MaintenanceShowsOnePopupAndDropsRequestsUntilTheReconnectTime) {
    server_.http().Post("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"error\":1000,\"reconnect\":60}", "application/json");
    });
    server_.start();
    eng::launchOptions().serviceUrl = server_.url("/?");
    HttpNetwork* network = Sharer::shareApp()->shareNetwork();
    const auto send = [&](const char* tag) {
        return network->sendRequest(tag, {{"r", tag}}, receiver_.get(), jsonSelector(&Receiver::onJson));
    };
    // Two answers within the minute: one popup, the end moved by the second.
    ASSERT_TRUE(send("one"));
    // No frame runs between the two sends, so the first answer has not been handled yet and cannot
    // cause the second request to be dropped.
    ASSERT_TRUE(send("two"));
    ASSERT_TRUE(pumpUntil([&] { return network->getQueue().runningCount() == 0; }));
    EXPECT_TRUE(receiver_->answers.empty()); // maintenance reaches no caller
    EXPECT_EQ(maintenancePopups(), 1u);
    ASSERT_NE(PopupLayer::getPopupLayer(HttpBase::kMaintenancePopupTag), nullptr);
    EXPECT_EQ(network->getMaintenanceEnd(), 1700000000 + 60);

    eng::Clock::setFixedNow(1700000059);
    EXPECT_FALSE(send("dropped"));
    EXPECT_EQ(server_.seen().size(), 2u);

    eng::Clock::setFixedNow(1700000060);
    EXPECT_TRUE(send("again"));
    // Sending clears the old end at once. This is checked before another frame runs, because the
    // server still answers with maintenance and would set a new end.
    EXPECT_EQ(network->getMaintenanceEnd(), 0);
    ASSERT_TRUE(pumpUntil([&] { return server_.seen().size() == 3; }));
}

// 1,700,000,000 + 2,000,000,000 is 3,700,000,000, above the 2,147,483,647 that a signed 32-bit
// number holds. A wrapped sum would be negative and would let the next request through.
TEST_F(QueueTest, TheMaintenanceEndIsComputedIn64Bits) {
    server_.http().Post("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"error\":1000,\"reconnect\":2000000000}", "application/json");
    });
    server_.start();
    eng::launchOptions().serviceUrl = server_.url("/?");
    HttpNetwork* network = Sharer::shareApp()->shareNetwork();
    ASSERT_TRUE(network->sendRequest("t", {{"r", "x"}}, receiver_.get(), jsonSelector(&Receiver::onJson)));
    ASSERT_TRUE(pumpUntil([&] { return network->getMaintenanceEnd() != 0; }));
    // The braces make the test's own addition 64 bits wide; two plain int values would overflow
    // here as well.
    EXPECT_EQ(network->getMaintenanceEnd(), int64_t{1700000000} + 2000000000);
    EXPECT_FALSE(network->sendRequest("t", {{"r", "x"}}, receiver_.get(), jsonSelector(&Receiver::onJson)));
}

// The fixture sets no service address. Both kinds of request must return false without taking a
// place in the queue or starting a worker.
TEST_F(QueueTest, WithoutAServiceAddressARequestIsRefusedAtOnce) {
    eng::LogCapture capture;
    HttpNetwork* network = Sharer::shareApp()->shareNetwork();
    EXPECT_FALSE(network->sendRequest("t", {{"r", "x"}}, receiver_.get(), jsonSelector(&Receiver::onJson)));
    EXPECT_FALSE(network->sendGetSetting());
    EXPECT_EQ(network->getQueue().runningCount(), 0u);
    EXPECT_EQ(VHttpRequest::liveWorkerCount(), 0);
    EXPECT_TRUE(capture.contains("no service address"));
}

// Adds the picture routes and starts the server, so tests here must not call start() again.
// Downloads land in dir_ under the name given.
class FileGetterTest : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        // The content repeats the query value, so a file holding "PNG-2" proves which address it
        // was fetched from.
        server_.http().Get("/pic", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("PNG-" + req.get_param_value("v"), "image/png");
        });
        server_.http().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/png"); });
        server_.http().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.stallOn("/stall");
        server_.start();
        getter_ = FileGetter::create();
    }
    void download(const std::string& path, const std::string& name, bool force = false) {
        getter_->downloadImage(server_.url(path), name, receiver_.get(), fileSelector(&Receiver::onFile), force);
    }
    bool waitForFiles(size_t count) { return pumpUntil([&] { return receiver_->files.size() >= count; }); }
    eng::RefPtr<FileGetter> getter_;
};

// A cache hit needs both the same address in the store and the file on disk. The GET count follows
// from that: 1 for the first download, still 1 after the hit, 3 after the forced one and the new
// address, 4 once the file is deleted.
TEST_F(FileGetterTest, DownloadsOnceAndServesTheCacheUntilTheAddressChanges) {
    const std::string full = dir_.file("ad.png");
    download("/pic?v=1", "ad.png");
    ASSERT_TRUE(waitForFiles(1));
    EXPECT_EQ(receiver_->files[0], std::make_pair(std::string("ad.png"), full));
    EXPECT_EQ(testutil::TempDir::read(full), "PNG-1");
    // The store keeps the address under the picture's name; a later download compares against it.
    EXPECT_EQ(eng::KeyValueStore::instance().getStringForKey("ad.png"), server_.url("/pic?v=1"));

    download("/pic?v=1", "ad.png"); // a hit: called back inside the call
    EXPECT_EQ(receiver_->files.size(), 2u);
    // countSeen() compares the path without its query, so v=1 and v=2 both count as "/pic".
    EXPECT_EQ(server_.countSeen("/pic"), 1u);

    download("/pic?v=1", "ad.png", true); // forced
    ASSERT_TRUE(waitForFiles(3));
    download("/pic?v=2", "ad.png"); // another address
    ASSERT_TRUE(waitForFiles(4));
    EXPECT_EQ(server_.countSeen("/pic"), 3u);
    EXPECT_EQ(testutil::TempDir::read(full), "PNG-2");

    std::filesystem::remove(full); // the store remembers, the file is gone
    download("/pic?v=2", "ad.png");
    ASSERT_TRUE(waitForFiles(5));
    EXPECT_EQ(server_.countSeen("/pic"), 4u);
}

// An empty body with status 200 fails just like a 404. No address is stored, so a later call would
// not mistake the failure for a cached picture.
TEST_F(FileGetterTest, FailedDownloadsCallBackWithAnEmptyPathAndLeaveNoFile) {
    for (const char* path : {"/empty", "/gone"}) {
        SCOPED_TRACE(path);
        receiver_->files.clear();
        download(path, "broken.png");
        ASSERT_TRUE(waitForFiles(1));
        EXPECT_EQ(receiver_->files[0], std::make_pair(std::string("broken.png"), std::string()));
        EXPECT_FALSE(std::filesystem::exists(dir_.file("broken.png")));
        EXPECT_EQ(eng::KeyValueStore::instance().getStringForKey("broken.png"), "");
    }
}

TEST_F(FileGetterTest, NamesThatAreNotPlainFileNamesFailAtOnce) {
    for (const char* name : {"", ".", "..", "../escape.png", "sub/dir.png", "back\\slash.png"}) {
        SCOPED_TRACE(name);
        receiver_->files.clear();
        download("/pic?v=1", name);
        // No frame has run, so the refusal must have called back inside downloadImage().
        ASSERT_EQ(receiver_->files.size(), 1u);
        EXPECT_EQ(receiver_->files[0].second, "");
        EXPECT_EQ(getter_->getFullName(name), "");
    }
    EXPECT_EQ(server_.countSeen("/pic"), 0u);
    // "../escape.png" would have landed in the folder above the download folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_.path()).parent_path() / "escape.png"));
}

TEST_F(FileGetterTest, TwoDownloadsOfOnePictureMakeOneGetAndBothCallbacks) {
    // Four stalled downloads fill the getter's places, so both requests for the same picture are
    // held in the queue together.
    for (int i = 0; i < 4; ++i) download("/stall?i=" + std::to_string(i), "s" + std::to_string(i));
    ASSERT_TRUE(server_.waitForArrivals(4));
    download("/pic?v=7", "same.png");
    download("/pic?v=7", "same.png");
    EXPECT_EQ(getter_->getQueue().waitingCount(), 2u);
    getter_->getQueue().cancelRequestByTag("s0", true);
    // Three callbacks are due: the cancelled s0 with an empty path, then two for same.png.
    ASSERT_TRUE(pumpUntil([&] { return receiver_->files.size() >= 3; }));
    // The second request left the queue without a GET of its own, yet its caller still receives
    // the file's path.
    EXPECT_EQ(server_.countSeen("/pic"), 1u);
    EXPECT_EQ(receiver_->files[0], std::make_pair(std::string("s0"), std::string()));
    for (size_t i : {1u, 2u}) EXPECT_EQ(receiver_->files[i], std::make_pair(std::string("same.png"), dir_.file("same.png")));
    EXPECT_EQ(getter_->getQueue().waitingCount(), 0u);
}

// The certificate is accepted because NetFixture::SetUp() names the same file as the default CA
// file. The fixture's plain server has a /pic too, so the content and the count on `secure` show
// which one answered.
TEST_F(FileGetterTest, AnHttpsPictureIsFetchedOverHttps) {
    LocalServer secure(MAROVEL_TEST_CERT, MAROVEL_TEST_KEY);
    secure.http().Get("/pic", [](const httplib::Request&, httplib::Response& res) { res.set_content("SECURE", "image/png"); });
    secure.start();
    getter_->downloadImage(secure.url("/pic"), "secure.png", receiver_.get(), fileSelector(&Receiver::onFile));
    ASSERT_TRUE(waitForFiles(1));
    EXPECT_EQ(receiver_->files[0].second, dir_.file("secure.png"));
    EXPECT_EQ(testutil::TempDir::read(dir_.file("secure.png")), "SECURE");
    EXPECT_EQ(secure.countSeen("/pic"), 1u);
    EXPECT_EQ(eng::KeyValueStore::instance().getStringForKey("secure.png").rfind("https://", 0), 0u);
}

class SettingsTest : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        // The handler reads answer_ anew for each request, so one route serves whatever text
        // exchange() was last given.
        server_.http().Post("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer_, "application/json");
        });
        server_.start();
        eng::launchOptions().serviceUrl = server_.url("/?");
    }
    /// Sends the settings request and waits for its answer to be handled.
    void exchange(const std::string& answer) {
        // Safe to change without a lock only while no settings request is running, which the wait
        // at the end of the previous exchange sees to.
        answer_ = answer;
        HttpNetwork* network = Sharer::shareApp()->shareNetwork();
        // The send is refused when the stored day counts as done, so a test must first store a day
        // far enough from the clock's.
        ASSERT_TRUE(network->sendGetSetting());
        ASSERT_TRUE(pumpUntil([&] { return network->getQueue().runningCount() == 0; }));
    }
    eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }
    std::string answer_;
};

// The same day counts as done. One day apart counts as done until the delay has passed: with 7200
// s, 01:00 is done and 03:00 is not. Two days apart is not done even at 00:00. A stored day one
// ahead of the clock (101 against 100) is treated like one behind.
TEST_F(SettingsTest, TheDailyRuleComparesDaysOfTheYearAndTheDelay) {
    struct Case {
        int storedDay;
        int nowDay;
        int hour;
        bool done;
    };
    // 2023: day of the year 0 is 1 January.
    const std::vector<Case> cases = {
        {100, 100, 12, true}, {100, 101, 1, true}, {100, 101, 3, false},
        {100, 102, 0, false}, {101, 100, 1, true}, {300, 100, 1, false},
    };
    HttpNetwork* network = Sharer::shareApp()->shareNetwork();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedDay) + " -> " + std::to_string(c.nowDay) + " at " + std::to_string(c.hour));
        store().setIntegerForKey(kLastSettingDayKey, c.storedDay);
        // 1672531200 is midnight UTC on 1 January 2023, so adding 100 days gives day of the year
        // 100, counted from 0.
        eng::Clock::setFixedNow(1672531200.0 + c.nowDay * 86400.0 + c.hour * 3600.0);
        EXPECT_EQ(network->hasDoneSinceToday(kLastSettingDayKey, 7200), c.done);
    }
}

TEST_F(SettingsTest, AClockPastTheCalendarCountsAsNotDoneAndStoresNoDay) {
    HttpNetwork* network = Sharer::shareApp()->shareNetwork();
    store().setIntegerForKey(kLastSettingDayKey, 100);
    // 1e17 seconds is over three billion years, more than the int that holds the year in the C
    // library's tm can count.
    eng::Clock::setFixedNow(1e17); // a year past what the calendar's fields hold
    eng::LogCapture capture;
    EXPECT_FALSE(network->hasDoneSinceToday(kLastSettingDayKey, 7200));
    network->setNowAsLastTime(kLastSettingDayKey, true);
    // The 100 stored above is still there: a day that cannot be worked out must not replace a good
    // one.
    EXPECT_EQ(store().getIntegerForKey(kLastSettingDayKey, 0), 100);
    EXPECT_TRUE(capture.contains("the clock is outside the local calendar"));
}

TEST_F(SettingsTest, AGoodAnswerStoresTheSettingsOncePerDay) {
    store().setIntegerForKey(kLastSettingDayKey, 300);
    exchange("{\"error\":0,\"newVersion\":3,\"af\":1}");
    ASSERT_EQ(server_.seen().size(), 1u);
    // The values are sent in alphabetical order of their names, and the slash in api/setting is
    // percent-encoded.
    EXPECT_EQ(server_.seen()[0].body, "lang=en&platformId=360&r=api%2Fsetting&version=2&");
    EXPECT_EQ(store().getIntegerForKey(kNewVersionKey, 2), 3);
    EXPECT_EQ(store().getIntegerForKey(kVAdsFrequencyKey, 0), 1);
    EXPECT_EQ(store().getIntegerForKey(kLastSettingDayKey, 0), 317);
    EXPECT_NE(analyticsLog().find("event network setting_good"), std::string::npos);
    // Done today: no second request.
    EXPECT_FALSE(Sharer::shareApp()->shareNetwork()->sendGetSetting());

    // Next day: an older version is not stored, a missing "af" switches the ads off.
    eng::Clock::setFixedNow(1700000000 + 2 * 86400);
    // The clock has moved two days, from 317 to 319, so the request goes out whatever delay this
    // network drew; a gap of one day would depend on it.
    exchange("{\"error\":0,\"newVersion\":2}");
    EXPECT_EQ(store().getIntegerForKey(kNewVersionKey, 2), 3);
    // The fallback of 7 differs from the expected 0, so this passes only if 0 was really written.
    EXPECT_EQ(store().getIntegerForKey(kVAdsFrequencyKey, 7), 0);
    EXPECT_EQ(store().getIntegerForKey(kLastSettingDayKey, 0), 319);
}

TEST_F(SettingsTest, AnErrorAnswerStoresNothing) {
    store().setIntegerForKey(kLastSettingDayKey, 300);
    store().setIntegerForKey(kVAdsFrequencyKey, 2);
    // An error code, text that is not JSON and an object without "error" all count as failures.
    // Day 300 stays stored after each, which is also why the next round may send again on the same
    // day.
    for (const char* answer : {"{\"error\":5,\"newVersion\":9,\"af\":1}", "not json", "{}"}) {
        SCOPED_TRACE(answer);
        exchange(answer);
        EXPECT_EQ(store().getIntegerForKey(kLastSettingDayKey, 0), 300);
        EXPECT_EQ(store().getIntegerForKey(kVAdsFrequencyKey, 0), 2);
        // 2 is the fallback given here, so the 9 from the first answer was not stored.
        EXPECT_EQ(store().getIntegerForKey(kNewVersionKey, 2), 2);
    }
    EXPECT_NE(analyticsLog().find("event network setting_error"), std::string::npos);
    EXPECT_EQ(analyticsLog().find("setting_good"), std::string::npos);
}

// Records the first number after seeding with 42, seeds again and creates 20 networks, each with a
// delay of its own. If one of them drew from the shared generator, the next number would no longer
// be the recorded one.
TEST_F(SettingsTest, TheDelayHasAGeneratorOfItsOwn) {
    eng::Random::shared().reseed(42);
    const uint32_t expected = eng::Random::shared().next();
    eng::Random::shared().reseed(42);
    for (int i = 0; i < 20; ++i) {
        eng::RefPtr<HttpNetwork> network = HttpNetwork::create(Sharer::shareApp()->shareLocalizedString(),
                                                                Sharer::shareApp()->shareUserData());
        EXPECT_GE(network->getSettingsDelay(), 0);
        EXPECT_LT(network->getSettingsDelay(), HttpNetwork::kSettingsDelayRange);
    }
    EXPECT_EQ(eng::Random::shared().next(), expected); // the game's random stream is untouched
}

} // namespace
