#pragma once
// One HTTP transfer on a detached worker thread of its own. Configured, started and polled on the main
// thread; the delegate hears of the outcome on the main thread. The request holds itself from start()
// until the first frame after its worker has returned, so its owners may drop it at any time.
//
// Threads: the worker writes the results, then the state (release), then the worker state (release), and
// touches nothing of the request afterwards; the main thread reads results only after it has seen the state
// leave "in progress" with acquire order. Reference counts are main-thread only: the worker never retains
// or releases anything.
#include "base/Ref.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef void CURL;
class VHttpRequest;
class VHttpExtraInfo;

class VHttpRequestDelegate {
public:
    virtual ~VHttpRequestDelegate() = default;
    virtual void requestFinished(VHttpRequest&) {}
};

class VHttpRequest : public eng::Ref {
public:
    enum State { kIdle = 0, kCleared = 1, kInProgress = 2, kCompleted = 3, kCancelled = 4, kFailed = 5 };
    enum WorkerState { kWorkerNotStarted = 0, kWorkerRunning = 1, kWorkerFinished = 2 };
    static constexpr int kMethodPost = 1;
    /// Default body cap (decoded bytes): a service answer is small.
    static constexpr size_t kDefaultMaxResponseSize = 1u << 20;
    /// Answers and request bodies can be long: a log line quotes at most this much of one.
    static constexpr size_t kLoggedBodyBytes = 1024;

    static VHttpRequest* createWithUrl(VHttpRequestDelegate* delegate, const char* url, int method);
    bool initWithDelegate(VHttpRequestDelegate* delegate, const char* url, int method);
    bool initWithUrl(const char* url, int method);
    ~VHttpRequest() override;

    virtual void update(float dt);
    virtual VHttpExtraInfo* getExtraInfo() const { return extraInfo_.get(); }
    virtual void setExtraInfo(VHttpExtraInfo* info);

    // Configuration: main thread, idle only.
    void setRequestUrl(const char* url);
    const std::string& getRequestUrl() const { return url_; }
    void addRequestHeader(const char* line);
    void addPOSTValue(const std::string& key, const std::string& value);
    void setPOSTData(const char* data);
    void setCookieString(const char* cookies);
    /// 1 "gzip", 2 "deflate", anything else "identity". Without a call every encoding libcurl knows is offered.
    void setAcceptEncoding(int encoding);
    /// Connection and total time-out, seconds.
    void setTimeout(int seconds);
    /// A body longer than this (counted after decoding) ends the transfer as failed.
    void setMaxResponseSize(size_t bytes);
    bool start();
    /// Drops the delegate; an idle or running request becomes cancelled (a running one is aborted at its
    /// next progress call, within about a second).
    void cancel();

    // Results: main thread, once the request has left "in progress".
    int getState() const { return state_.load(std::memory_order_acquire); }
    bool isCanceled() const { return getState() == kCancelled; }
    bool isSucceed() const;
    int getResponseStatusCode() const;
    const std::vector<std::string>& getResponseHeaders() const;
    std::string getResponseHeadersString() const;
    std::string getResponseString() const;
    const char* getResponseData() const;
    int getResponseDataLength() const;
    /// Writes the body to `path` (through a temporary file and a rename) and answers its length; an empty
    /// body removes the file and answers 0.
    int saveResponseData(const char* path) const;
    std::string getCookieString() const;
    int getErrorCode() const;
    std::string getErrorMessage() const;
    /// What went wrong in words a log can use ("HTTP status 302", "body over the 1 MiB cap"); empty for a
    /// good answer, a running request or a failure libcurl's own text already names.
    std::string getFailureCause() const;
    /// Bytes allocated for the body (tests: the cap bounds it).
    size_t getBufferCapacity() const;
    VHttpRequestDelegate* getDelegate() const { return delegate_; }
    bool isSameRequest(const VHttpRequest* other) const;
    int getRequestId() const { return requestId_; }

    /// The CA bundle that every new request verifies servers with; empty = the system's (tests set theirs).
    static void setDefaultCAFile(const std::string& path);
    /// Workers that have not returned yet.
    static int liveWorkerCount();
    /// Started requests that still hold themselves (running, or finished and not yet delivered).
    static int pendingCount();
    /// Cancels every started request and waits, at most `seconds`, for their workers to return. Answers
    /// whether none is left (the application calls this before it ends).
    static bool cancelAllAndWait(double seconds);
    /// Tests: replaces the worker-thread launcher (it may throw, as std::thread does when no thread can be
    /// made). An empty function restores std::thread.
    using ThreadLauncher = std::function<void(std::function<void()>)>;
    static void setThreadLauncherForTests(ThreadLauncher launcher);

    VHttpRequest();

private:
    bool requireIdle(const char* message) const;
    bool hasResults(const char* message) const;
    void configureTransfer();
    void runTransfer();
    void checkCURLState(float dt);
    void forgetStarted();
    void endWithoutWorker(const char* reason);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, long long, long long, long long, long long);

    int requestId_ = 0;
    std::string url_;
    CURL* curl_ = nullptr;
    VHttpRequestDelegate* delegate_ = nullptr;
    std::atomic<int> workerState_{kWorkerNotStarted};
    std::atomic<int> state_{kIdle};
    int errorCode_ = 0;
    std::string errorMessage_;
    eng::RefPtr<VHttpExtraInfo> extraInfo_;
    std::map<std::string, std::string> postValues_;
    std::vector<std::string> requestHeaders_;
    std::vector<std::string> responseHeaders_;
    std::vector<char> responseBuffer_;
    size_t responseLength_ = 0;
    bool overCap_ = false; ///< the worker stopped the body at maxResponseSize_
    long statusCode_ = 0;
    std::string cookieString_;
    std::string acceptEncoding_;
    size_t maxResponseSize_ = kDefaultMaxResponseSize;
};
