// One transfer against real local servers: bodies, statuses, refusals, caps, cancellation, threads.
#include "NetFixture.h"

#include "Helper/Share/NetWork/VNet/VHttpLib.h"
#include "TempDir.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <system_error>

using namespace nettest;

namespace {

/// An extra info that notes its destruction: it dies with the request that holds it.
struct LifeProbe : VHttpExtraInfo {
    // The flag belongs to the test and must outlive the request, because the destructor writes
    // through the pointer.
    explicit LifeProbe(bool* destroyed) : destroyed_(destroyed) {}
    ~LifeProbe() override { *destroyed_ = true; }
    bool* destroyed_;
};

/// A port nothing listens on: bound once by the system's choice, then closed.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The address starts zeroed, so the port is 0, which asks the system to choose a free one.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Reads back the number the system chose; bind does not write it into the address.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket was bound but never listened, so a later connection to this port is refused.
    close(fd);
    return ntohs(address.sin_port);
}

std::string gzipOf(const std::string& data) {
    z_stream stream{};
    // The window value 31 is 15 for the largest window plus 16, which tells zlib to write a gzip
    // header and trailer instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible result for this input, so a single deflate call with
    // Z_FINISH is enough and no loop is needed.
    std::string out(deflateBound(&stream, data.size()), '\0');
    // next_in may be declared without const, but zlib does not write to the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper bound to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// Standard input holds a secret while alive: a POST that read stdin would send it.
class SecretOnStdin {
public:
    SecretOnStdin() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // The 17 bytes fit into the pipe's buffer, so the write returns although nobody reads yet.
        EXPECT_EQ(write(fds[1], "SECRET-FROM-STDIN", 17), 17);
        // With the writing end closed, a reader of standard input gets the text and then its end,
        // instead of blocking.
        close(fds[1]);
        // Keeps the real standard input open under another number, so the destructor can put it
        // back.
        saved_ = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
    }
    ~SecretOnStdin() {
        dup2(saved_, 0);
        close(saved_);
    }

private:
    int saved_;
};

// The server echoes POST bodies, so a test can compare what was sent, what arrived and what came
// back. The port is kept for addresses with other schemes.
class RequestTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        server_.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        port_ = server_.start();
    }
    /// Starts a request and pumps frames until its delegate was called.
    RecordingDelegate run(VHttpRequest* request, RecordingDelegate& delegate) {
        // The request must still be idle and the delegate must outlive the wait, since the call
        // reaches it while frames are pumped.
        EXPECT_TRUE(request->start());
        EXPECT_TRUE(pumpUntil([&] { return delegate.calls > 0; }));
        return delegate;
    }
    RecordingDelegate fetch(const std::string& url, int method = 0) {
        RecordingDelegate delegate;
        // The plain pointer is not used after run(), because a finished request may be freed by
        // the frames pumped there. Tests that read the request afterwards hold it in a RefPtr.
        VHttpRequest* request = VHttpRequest::createWithUrl(&delegate, url.c_str(), method);
        run(request, delegate);
        return delegate;
    }
    LocalServer server_;
    int port_ = 0;
};

TEST_F(RequestTest, PostBodiesAreByteExact) {
    struct Case {
        const char* name;
        std::function<void(VHttpRequest&)> configure;
        const char* body;
    };
    // In the first case b is added before a but sent after it. The space becomes %20 and "&"
    // becomes %26, so a value cannot be mistaken for a separator. The é is sent as its two UTF-8
    // bytes, %C3%A9. Raw data skips the escaping and the closing &.
    const std::vector<Case> cases = {
        {"values escaped, in key order, each with &",
         [](VHttpRequest& r) { r.addPOSTValue("b", "2 3"); r.addPOSTValue("a", "&"); }, "a=%26&b=2%203&"},
        {"a later value replaces an earlier one",
         [](VHttpRequest& r) { r.addPOSTValue("k", "1"); r.addPOSTValue("k", "2=é"); }, "k=2%3D%C3%A9&"},
        {"raw data as given", [](VHttpRequest& r) { r.setPOSTData("raw=1&x y"); }, "raw=1&x y"},
        {"no values: an empty body, not standard input", [](VHttpRequest&) {}, ""},
    };
    // Stays in place for the whole loop, so any case that fell back to reading standard input
    // would show the text in its body.
    SecretOnStdin secret;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        VHttpRequest* request = VHttpRequest::createWithUrl(&delegate, server_.url("/echo").c_str(), 1);
        c.configure(*request);
        run(request, delegate);
        EXPECT_EQ(delegate.state, VHttpRequest::kCompleted);
        EXPECT_EQ(delegate.body, c.body);
        EXPECT_EQ(server_.seen().back().body, c.body);
    }
    // The last entry belongs to the last case, the one without values, so that case has to stay at
    // the end of the list.
    EXPECT_EQ(server_.seen().back().contentLength, "0");
}

// An HTTP error is still a completed transfer: the state tells whether an answer came, and the
// success flag whether its status was good.
TEST_F(RequestTest, StatusesEndCompletedWithTheirBodies) {
    struct Case {
        int status;
        const char* body;
        bool succeed;
    };
    for (const Case c : {Case{200, "fine", true}, Case{404, "missing", false}, Case{500, "", false}}) {
        SCOPED_TRACE(c.status);
        const std::string path = "/status/" + std::to_string(c.status);
        server_.http().Get(path, [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
        const RecordingDelegate d = fetch(server_.url(path));
        EXPECT_EQ(d.state, VHttpRequest::kCompleted);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.succeeded, c.succeed);
        EXPECT_EQ(d.body, c.body);
    }
}

TEST_F(RequestTest, RedirectsAreNotFollowed) {
    server_.http().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
    server_.http().Get("/target", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    const RecordingDelegate d = fetch(server_.url("/moved"));
    EXPECT_EQ(d.status, 302);
    EXPECT_FALSE(d.succeeded);
    // The redirect itself is the answer; the server saw no request for the address it names.
    EXPECT_EQ(server_.countSeen("/target"), 0u);
}

TEST_F(RequestTest, TransportFailuresEndFailedWithLibcurlsCode) {
    // A port that was just free and is closed again: the connection is refused.
    const int closedPort = freePort();
    struct Case {
        std::string url;
        int code;
    };
    // The dict and gopher addresses point at the running test server, so a transfer that did speak
    // these protocols would find a listener and not fail for lack of a connection.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", CURLE_COULDNT_CONNECT},
        // Only http and https: libcurl would otherwise read the local file or speak other protocols.
        {"file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
        {"dict://127.0.0.1:" + std::to_string(port_) + "/d:word", CURLE_UNSUPPORTED_PROTOCOL},
        {"gopher://127.0.0.1:" + std::to_string(port_) + "/", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const RecordingDelegate d = fetch(c.url);
        EXPECT_EQ(d.state, VHttpRequest::kFailed);
        EXPECT_EQ(d.errorCode, c.code);
        EXPECT_EQ(d.body, "");
    }
    EXPECT_TRUE(server_.seen().empty());
}

// The size cap has to hold where the size is not known beforehand: one body comes in chunks
// without a length, the other grows when it is unpacked.
TEST_F(RequestTest, OversizedBodiesFailWithMemoryBounded) {
    const std::string bomb = gzipOf(std::string(64u << 20, '\0'));
    // 64 MiB of zeros pack into less than 1 MiB, so the compressed size alone would stay far below
    // the cap.
    ASSERT_LT(bomb.size(), 1u << 20);
    server_.http().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            // Ends the body at 32 MiB, which is 512 chunks of 65536 bytes, if the client has not
            // broken off before.
            if (offset >= (32u << 20)) {
                sink.done();
                return true;
            }
            static const std::string chunk(65536, 'x');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server_.http().Get("/bomb", [&bomb](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/octet-stream");
    });
    for (const char* path : {"/chunked", "/bomb"}) {
        SCOPED_TRACE(path);
        RecordingDelegate delegate;
        eng::RefPtr<VHttpRequest> request = VHttpRequest::createWithUrl(&delegate, server_.url(path).c_str(), 0);
        run(request, delegate);
        EXPECT_EQ(delegate.state, VHttpRequest::kFailed);
        // libcurl reports this code when the receiving callback refuses data, so the transfer
        // stops at the cap and is not read to its end.
        EXPECT_EQ(delegate.errorCode, CURLE_WRITE_ERROR);
        // Looks at the reserved memory, not the body's length: the buffer may exceed the cap by at
        // most 32768 bytes.
        EXPECT_LE(request->getBufferCapacity(), VHttpRequest::kDefaultMaxResponseSize + 32768);
    }
}

// The same server and address are used twice, and the change of the authority file alone turns the
// success into a failed verification.
TEST_F(RequestTest, HttpsVerifiesTheServerWithTheGivenAuthority) {
    LocalServer secure(MAROVEL_TEST_CERT, MAROVEL_TEST_KEY);
    secure.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    secure.start();
    const RecordingDelegate trusted = fetch(secure.url("/hello"));
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, "hi");

    VHttpRequest::setDefaultCAFile(""); // the system's authorities do not know the test certificate
    const RecordingDelegate unknown = fetch(secure.url("/hello"));
    EXPECT_EQ(unknown.state, VHttpRequest::kFailed);
    EXPECT_EQ(unknown.errorCode, CURLE_PEER_FAILED_VERIFICATION);
}

// A cancelled request lets go of its delegate at once but must stay alive while its worker thread
// uses it. The probe shows when it is finally freed.
TEST_F(RequestTest, CancelledTransferIsNeverReportedAndFreedAfterItsWorker) {
    server_.stallOn("/stall");
    RecordingDelegate delegate;
    bool freed = false;
    VHttpRequest* request = VHttpRequest::createWithUrl(&delegate, server_.url("/stall").c_str(), 0);
    request->setExtraInfo(new LifeProbe(&freed));
    // Leaves the request as the sole holder of the probe, so the flag is set when the request
    // dies.
    request->getExtraInfo()->release();
    ASSERT_TRUE(request->start());
    // Ensures that the transfer is under way, so the cancel meets a worker that is waiting for an
    // answer.
    ASSERT_TRUE(server_.waitForArrivals(1));
    request->cancel();
    EXPECT_TRUE(request->isCanceled());
    EXPECT_EQ(request->getDelegate(), nullptr);
    pumpFrames(3);
    // The worker may already have ended within the three frames, so the check applies only while
    // one is still alive.
    if (VHttpRequest::liveWorkerCount() > 0) {
        EXPECT_FALSE(freed); // the worker still uses it
    }
    // The abort comes at the next progress call: about a second.
    EXPECT_TRUE(pumpUntil([&] { return freed; }, 5));
    EXPECT_EQ(VHttpRequest::liveWorkerCount(), 0);
    EXPECT_EQ(delegate.calls, 0);
}

TEST_F(RequestTest, ACancelIsNeverOverwrittenByTheWorkersEnd) {
    server_.stallOn("/stall");
    RecordingDelegate delegate;
    eng::RefPtr<VHttpRequest> request = VHttpRequest::createWithUrl(&delegate, server_.url("/stall").c_str(), 0);
    ASSERT_TRUE(request->start());
    ASSERT_TRUE(server_.waitForArrivals(1));
    request->cancel();
    server_.releaseStalled(); // the answer now races the abort: either way the worker ends on its own
    ASSERT_TRUE(pumpUntil([] { return VHttpRequest::liveWorkerCount() == 0; }, 5));
    // The worker has ended by now, with an answer or an abort, and its result has not replaced the
    // cancelled state.
    EXPECT_EQ(request->getState(), VHttpRequest::kCancelled);
    pumpFrames(2);
    EXPECT_EQ(delegate.calls, 0);

    // A cancel after the end changes nothing.
    RecordingDelegate other;
    eng::RefPtr<VHttpRequest> done = VHttpRequest::createWithUrl(&other, server_.url("/echo").c_str(), 1);
    run(done, other);
    // The delegate was already called with a completed transfer, so the state has to remain
    // completed.
    done->cancel();
    EXPECT_EQ(done->getState(), VHttpRequest::kCompleted);
}

TEST_F(RequestTest, ShutdownCancelsAndWaitsForRunningWorkers) {
    server_.stallOn("/stall");
    RecordingDelegate delegate;
    for (int i = 0; i < 3; ++i) {
        VHttpRequest::createWithUrl(&delegate, server_.url("/stall").c_str(), 0)->start();
    }
    ASSERT_TRUE(server_.waitForArrivals(3));
    // Blocks until the workers have ended or five seconds have passed; the result tells which.
    EXPECT_TRUE(VHttpRequest::cancelAllAndWait(5.0));
    EXPECT_EQ(VHttpRequest::liveWorkerCount(), 0);
    // Frames run after the shutdown to show that no queued result still reaches the delegate.
    pumpFrames(2);
    EXPECT_EQ(delegate.calls, 0);
}

TEST_F(RequestTest, AThreadThatCannotBeMadeEndsAsAFailedRequest) {
    // Throws what std::thread throws when the system has no more threads to give.
    VHttpRequest::setThreadLauncherForTests([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    RecordingDelegate delegate;
    bool freed = false;
    VHttpRequest* request = VHttpRequest::createWithUrl(&delegate, server_.url("/echo").c_str(), 1);
    request->setExtraInfo(new LifeProbe(&freed));
    request->getExtraInfo()->release();
    // The start still counts as successful. The failure arrives later through the delegate, so
    // callers have one path for errors.
    EXPECT_TRUE(request->start());
    // The launcher is shared by the whole process, so it is reset as soon as the start has used
    // it.
    VHttpRequest::setThreadLauncherForTests(nullptr);
    // Waits for the freeing too: without a worker to end, the request must still give up the
    // reference that kept it alive.
    EXPECT_TRUE(pumpUntil([&] { return delegate.calls > 0 && freed; }, 2));
    EXPECT_EQ(delegate.state, VHttpRequest::kFailed);
    EXPECT_EQ(delegate.errorCode, CURLE_FAILED_INIT);
    EXPECT_EQ(VHttpRequest::liveWorkerCount(), 0);
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(RequestTest, SavedBodiesReplaceTheFileWholeAndEmptyOnesRemoveIt) {
    server_.http().Get("/file", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("body"), "application/octet-stream");
    });
    const std::string path = dir_.file("picture.png");
    for (const std::string body : {"first", "", "second"}) {
        SCOPED_TRACE(body);
        // Puts an old file there in every round, so the empty body has something to remove and the
        // others something to replace.
        dir_.write("picture.png", "old");
        RecordingDelegate delegate;
        eng::RefPtr<VHttpRequest> request =
            VHttpRequest::createWithUrl(&delegate, server_.url("/file?body=" + body).c_str(), 0);
        run(request, delegate);
        // The result is the number of bytes saved, which is 0 for an empty body.
        EXPECT_EQ(request->saveResponseData(path.c_str()), static_cast<int>(body.size()));
        EXPECT_EQ(std::filesystem::exists(path), !body.empty());
        if (!body.empty()) {
            EXPECT_EQ(testutil::TempDir::read(path), body);
        }
        // The body is written under this second name first, so a reader does not find a
        // half-written picture under the real one. Nothing of it may remain.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
    // A write that fails leaves the old file whole.
    std::filesystem::create_directory(path + ".part");
    RecordingDelegate delegate;
    eng::RefPtr<VHttpRequest> request = VHttpRequest::createWithUrl(&delegate, server_.url("/file?body=new").c_str(), 0);
    run(request, delegate);
    // The directory occupies the name of the partial file, so it cannot be opened for writing. The
    // result is 0, and the file keeps "second" from the last round of the loop.
    EXPECT_EQ(request->saveResponseData(path.c_str()), 0);
    EXPECT_EQ(testutil::TempDir::read(path), "second");
}

TEST_F(RequestTest, HeadersCookiesAndEncodingsReachBothSides) {
    server_.http().Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Set-Cookie", "flavour=ginger; Path=/");
        res.set_content(req.get_header_value("X-Marker"), "text/plain");
    });
    RecordingDelegate delegate;
    eng::RefPtr<VHttpRequest> request = VHttpRequest::createWithUrl(&delegate, server_.url("/cookie").c_str(), 0);
    request->addRequestHeader("X-Marker: seen");
    request->setAcceptEncoding(1);
    run(request, delegate);
    EXPECT_EQ(delegate.body, "seen");
    // libcurl lists cookies in the Netscape format, with tabs between the fields, so name and
    // value are joined by a tab and not by "=".
    EXPECT_NE(request->getCookieString().find("flavour\tginger"), std::string::npos);
    EXPECT_NE(request->getResponseHeadersString().find("Set-Cookie: flavour=ginger"), std::string::npos);
    // The setting 1 was sent to the server as "gzip".
    EXPECT_EQ(server_.seen().back().acceptEncoding, "gzip");
}

TEST_F(RequestTest, ConfigurationNeedsAnIdleRequest) {
    RecordingDelegate delegate;
    eng::RefPtr<VHttpRequest> request = VHttpRequest::createWithUrl(&delegate, server_.url("/echo").c_str(), 1);
    request->addPOSTValue("a", "1");
    run(request, delegate);
    // Opened after the first run, so the messages found below come from the calls on the finished
    // request.
    eng::LogCapture capture;
    request->addPOSTValue("b", "2");
    // A request is used once: after its end it is not idle again, and a second start is refused.
    EXPECT_FALSE(request->start());
    EXPECT_TRUE(capture.contains("VHttpRequest::addPOSTValue() - request not idle"));
    EXPECT_TRUE(capture.contains("VHttpRequest::start() - request not idle"));
    EXPECT_EQ(VHttpRequest::createWithUrl(&delegate, nullptr, 0), nullptr);
    EXPECT_TRUE(capture.contains("VHttpRequest::initWithUrl() - invalid url"));
}

TEST(RequestIdentity, SameRequestComparesUrlAndPostValues) {
    // Builds a request that is never started, so no delegate is needed and no server has to
    // listen. The RefPtr keeps it alive through the comparison.
    auto make = [](const char* url, std::map<std::string, std::string> values) {
        VHttpRequest* r = VHttpRequest::createWithUrl(nullptr, url, 1);
        for (auto& [k, v] : values) r->addPOSTValue(k, v);
        return eng::RefPtr<VHttpRequest>(r);
    };
    const auto plain = make("http://127.0.0.1:1/a", {});
    EXPECT_TRUE(plain->isSameRequest(make("http://127.0.0.1:1/a", {})));
    // The comparison covers the number of values as well: a request without values differs from
    // one with a value at the same address.
    EXPECT_FALSE(plain->isSameRequest(make("http://127.0.0.1:1/a", {{"k", "v"}})));
    EXPECT_FALSE(plain->isSameRequest(make("http://127.0.0.1:1/b", {})));
    EXPECT_TRUE(make("http://127.0.0.1:1/a", {{"k", "v"}})->isSameRequest(make("http://127.0.0.1:1/a", {{"k", "v"}})));
    EXPECT_FALSE(make("http://127.0.0.1:1/a", {{"k", "v"}})->isSameRequest(make("http://127.0.0.1:1/a", {{"k", "w"}})));
    EXPECT_FALSE(plain->isSameRequest(nullptr));
    const int first = make("http://127.0.0.1:1/a", {})->getRequestId();
    // Ids rise by one with each request created, so nothing may create another between these two
    // lines.
    EXPECT_EQ(make("http://127.0.0.1:1/a", {})->getRequestId(), first + 1);
    // This test has no fixture and pumps no frames, so the pool is drained by hand to let go of
    // the requests it still holds.
    eng::AutoreleasePool::instance().drain();
}

} // namespace
