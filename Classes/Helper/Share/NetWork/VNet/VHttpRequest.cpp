/*
 * Runs HTTP transfers through libcurl and brings their outcome back through the frame scheduler. A
 * request is set up while idle; start() then takes a reference, lists it among the started ones
 * and launches runTransfer(), during which libcurl calls the body, header and progress callbacks
 * on the worker. Each frame update() looks at the state, and once it has left "in progress" it
 * tells the delegate and hands over to checkCURLState(), which drops the reference when the worker
 * is done. Two atomics carry this hand-over, while the list of started requests and the worker
 * count serve cancelAllAndWait().
 */
#include "Helper/Share/NetWork/VNet/VHttpRequest.h"

#include "Helper/Share/NetWork/VNet/VHttpExtraInfo.h"
#include "base/Assert.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace eng;

namespace {

constexpr long kDefaultTimeoutSeconds = 20;
constexpr size_t kBufferGrowth = 32768;
// onHeader() refuses the line after this many, which fails the transfer, so a server cannot grow
// the header list without end.
constexpr size_t kMaxHeaderLines = 200;
// A server that sends less than a byte a second for this long is treated as gone.
constexpr long kLowSpeedTimeSeconds = 15;

// Raised only after a successful init, so the first usable request gets 1 and 0 marks one that was
// never initialised.
int g_nextRequestId = 0;
std::string& defaultCAFile() {
    static std::string path;
    return path;
}
// While this holds an empty function, start() falls back to a detached std::thread.
VHttpRequest::ThreadLauncher& threadLauncher() {
    static VHttpRequest::ThreadLauncher launcher;
    return launcher;
}
// Started requests not yet destroyed (main thread only): what shutdown cancels.
std::vector<VHttpRequest*>& startedRequests() {
    static std::vector<VHttpRequest*> requests;
    return requests;
}

// The live-worker count and its signal outlive static destruction on purpose: a worker that is still
// aborting when the process ends must not meet a destroyed mutex.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable changed;
    int live = 0;
};
WorkerCount& workers() {
    static WorkerCount* count = new WorkerCount;
    return *count;
}
void workerStarting() {
    std::lock_guard<std::mutex> lock(workers().mutex);
    ++workers().live;
}
// Touches only the global count, because the request that the worker served may be gone by now.
void workerEnded() {
    WorkerCount& count = workers();
    std::lock_guard<std::mutex> lock(count.mutex);
    --count.live;
    count.changed.notify_all();
}

void initCurlOnce() {
    // Not thread-safe in libcurl, so it runs on the main thread, before the first worker exists.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) log("VHttpRequest - curl_global_init failed");
}

const char* encodingName(int encoding) {
    switch (encoding) {
    case 1: return "gzip";
    case 2: return "deflate";
    default: return "identity";
    }
}

// "1 MiB" for whole mebibytes, else the byte count.
std::string sizeText(size_t bytes) {
    // 1048576 gives "1 MiB", while 1572864 is no whole multiple and gives "1572864 bytes".
    constexpr size_t kMiB = 1u << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Percent-encodes one key or value for a form body. The text libcurl returns is its own
// allocation, so it is copied and then given back with curl_free().
std::string escape(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

} // namespace

VHttpRequest::VHttpRequest() = default;

// The caller gets an autoreleased request, or null when init fails. It must retain the request to
// keep it, unless start() is called, which takes a reference of its own.
VHttpRequest* VHttpRequest::createWithUrl(VHttpRequestDelegate* delegate, const char* url, int method) {
    auto* request = new VHttpRequest();
    if (!request->initWithDelegate(delegate, url, method)) {
        request->release();
        return nullptr;
    }
    request->autorelease();
    return request;
}

bool VHttpRequest::initWithDelegate(VHttpRequestDelegate* delegate, const char* url, int method) {
    delegate_ = delegate;
    return initWithUrl(url, method);
}

// Returns false with curl_ still null for a bad address or a missing handle; requireIdle() then
// turns down every later setter and start().
bool VHttpRequest::initWithUrl(const char* url, int method) {
    if (!ENG_ASSERT(url && *url, "VHttpRequest::initWithUrl() - invalid url")) return false;
    initCurlOnce();
    curl_ = curl_easy_init();
    if (!curl_) {
        log("VHttpRequest::initWithUrl() - no transfer handle");
        return false;
    }
    url_ = url;
    curl_easy_setopt(curl_, CURLOPT_URL, url);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kDefaultTimeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, kDefaultTimeoutSeconds);
    // Transfers run on worker threads, where libcurl's use of signals for time-outs would disturb
    // the whole process.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // Only web transfers: libcurl would otherwise read file://, dict://, smb://... addresses too.
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 ends as a completed transfer whose status isSucceed()
    // rejects and getFailureCause() reports.
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!defaultCAFile().empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, defaultCAFile().c_str());
    // setTimeout() leaves this limit alone, so a request allowed 60 seconds in total still ends
    // after 15 seconds of silence.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    if (method == kMethodPost) {
        // POST alone would make libcurl read the body from standard input.
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        // The size has to be set before the body, since libcurl uses it to decide how many bytes
        // to copy. The same order holds wherever a body is set below.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, "");
    }
    requestId_ = ++g_nextRequestId;
    return true;
}

VHttpRequest::~VHttpRequest() {
    Director::instance().getScheduler().forgetTarget(this);
    forgetStarted();
    // runTransfer() closes the handle itself and nulls the pointer, so this frees it only for a
    // request whose transfer never ran.
    if (curl_) curl_easy_cleanup(curl_);
    state_.store(kCleared, std::memory_order_relaxed);
}

// Does nothing when the request is not listed, so both checkCURLState() and the destructor can
// call it.
void VHttpRequest::forgetStarted() {
    auto& started = startedRequests();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
}

void VHttpRequest::setExtraInfo(VHttpExtraInfo* info) { extraInfo_ = info; }

// Guards the setters and start(): once the worker runs it uses the handle and the configuration
// without a lock, so the main thread must not change them. A request whose init failed is refused
// as well, through the null handle.
bool VHttpRequest::requireIdle(const char* message) const {
    return ENG_ASSERT(getState() == kIdle && curl_, message);
}

void VHttpRequest::setRequestUrl(const char* url) {
    if (!requireIdle("VHttpRequest::setRequestUrl() - request not idle")) return;
    if (!ENG_ASSERT(url && *url, "VHttpRequest::setRequestUrl() - invalid url")) return;
    url_ = url;
    curl_easy_setopt(curl_, CURLOPT_URL, url);
}

void VHttpRequest::addRequestHeader(const char* line) {
    if (!requireIdle("VHttpRequest::addRequestHeader() - request not idle")) return;
    if (!ENG_ASSERT(line && *line, "VHttpRequest::addRequestHeader() - invalid header")) return;
    requestHeaders_.emplace_back(line);
}

// A repeated key replaces the earlier value. The pairs stay unescaped here and become a body only
// in runTransfer().
void VHttpRequest::addPOSTValue(const std::string& key, const std::string& value) {
    if (!requireIdle("VHttpRequest::addPOSTValue() - request not idle")) return;
    if (!ENG_ASSERT(!key.empty(), "VHttpRequest::addPOSTValue() - invalid key")) return;
    postValues_[key] = value;
}

void VHttpRequest::setPOSTData(const char* data) {
    if (!requireIdle("VHttpRequest::setPOSTData() - request not idle")) return;
    if (!ENG_ASSERT(data, "VHttpRequest::setPOSTData() - invalid post data")) return;
    // runTransfer() builds the body from these pairs whenever there are some and would overwrite
    // the raw data. For the same reason, a pair added after this call wins over the data.
    postValues_.clear();
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(strlen(data)));
    curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, data);
}

void VHttpRequest::setCookieString(const char* cookies) {
    if (!requireIdle("VHttpRequest::setCookieString() - request not idle")) return;
    curl_easy_setopt(curl_, CURLOPT_COOKIE, cookies);
}

void VHttpRequest::setAcceptEncoding(int encoding) {
    if (!requireIdle("VHttpRequest::setAcceptEncoding() - request not idle")) return;
    acceptEncoding_ = encodingName(encoding);
}

void VHttpRequest::setTimeout(int seconds) {
    if (!requireIdle("VHttpRequest::setTimeout() - request not idle")) return;
    // Both limits get the same value, and the total one also covers the time spent connecting.
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

void VHttpRequest::setMaxResponseSize(size_t bytes) {
    if (!requireIdle("VHttpRequest::setMaxResponseSize() - request not idle")) return;
    maxResponseSize_ = bytes;
}

void VHttpRequest::configureTransfer() {
    // "" offers every encoding libcurl decodes; the decoded bytes are what the body cap counts.
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, acceptEncoding_.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &VHttpRequest::onBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &VHttpRequest::onHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    // libcurl calls the progress function only with this switched off; without it, cancel() could
    // not abort a running transfer.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &VHttpRequest::onProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // Setting a cookie file turns on libcurl's cookie engine, which supplies the cookie list that
    // runTransfer() reads at the end.
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
}

// Returns false only for a request that is not idle. A thread that cannot be made still gives
// true: the failure reaches the delegate through update(), like any other outcome.
bool VHttpRequest::start() {
    if (!requireIdle("VHttpRequest::start() - request not idle")) return false;
    // Both states must be set before the launch, because the worker may finish at once and its
    // final exchange expects "in progress".
    state_.store(kInProgress, std::memory_order_relaxed);
    workerState_.store(kWorkerRunning, std::memory_order_relaxed);
    // Balanced by the release() in checkCURLState(). The callbacks and the worker hold plain
    // pointers to this object, and this reference keeps those valid.
    retain();
    startedRequests().push_back(this);
    configureTransfer();
    // Counted before the launch: a quick worker could otherwise report its end first, and
    // cancelAllAndWait() could find no worker while one is about to run.
    workerStarting();
    try {
        if (threadLauncher()) {
            threadLauncher()([this] { runTransfer(); });
        } else {
            std::thread([this] { runTransfer(); }).detach();
        }
    } catch (const std::exception& e) {
        // The worker that would have lowered the count never came to be, so it is lowered here.
        workerEnded();
        endWithoutWorker(e.what());
    }
    Director::instance().getScheduler().scheduleUpdate(this, 0, [this](float dt) { update(dt); }, false);
    return true;
}

// Leaves the request as a failed runTransfer() would, with error fields first, then the state,
// then the worker state, so that update() and checkCURLState() need no special case.
void VHttpRequest::endWithoutWorker(const char* reason) {
    log("VHttpRequest[0x%04x] - no worker thread: %s", requestId_, reason);
    errorCode_ = CURLE_FAILED_INIT;
    errorMessage_ = std::string("no worker thread: ") + reason;
    int expected = kInProgress;
    state_.compare_exchange_strong(expected, kFailed, std::memory_order_release, std::memory_order_relaxed);
    workerState_.store(kWorkerFinished, std::memory_order_release);
}

void VHttpRequest::cancel() {
    // Dropped whatever the state is, so a request that has finished but was not yet delivered
    // stays silent too.
    delegate_ = nullptr;
    int expected = kIdle;
    if (state_.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) return;
    // The failed exchange above stored the actual state in `expected`, so it must be set again. A
    // completed or failed request matches neither exchange and keeps its state.
    expected = kInProgress;
    state_.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel);
}

void VHttpRequest::runTransfer() {
    if (!postValues_.empty()) {
        std::string body;
        // Pairs come in key order and each ends with "&": a = "1 2" and b = "3" give
        // "a=1%202&b=3&".
        for (const auto& [key, value] : postValues_) body += escape(curl_, key) + "=" + escape(curl_, value) + "&";
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.c_str());
        log("VHttpRequest[0x%04x] - onRequest : %s&%s", requestId_, printable(url_).c_str(),
            printable(body, kLoggedBodyBytes).c_str());
    } else {
        log("VHttpRequest[0x%04x] - onRequest : %s", requestId_, printable(url_).c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : requestHeaders_) headers = curl_slist_append(headers, line.c_str());
    // libcurl keeps the pointer and makes no copy, so the list is freed only after the transfer.
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);

    // Blocks this worker until the transfer ends; onBody(), onHeader() and onProgress() run inside
    // this call.
    const CURLcode code = curl_easy_perform(curl_);

    // Status and cookies have to be read before the cleanup below destroys the handle.
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &statusCode_);
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
        for (curl_slist* c = cookies; c; c = c->next) cookieString_ += std::string(c->data) + "\n";
    }
    curl_slist_free_all(headers);
    curl_slist_free_all(cookies);
    curl_easy_cleanup(curl_);
    curl_ = nullptr;
    errorCode_ = code;
    errorMessage_ = code == CURLE_OK ? "" : curl_easy_strerror(code);

    // A cancel that came first stays: the worker only moves "in progress" on.
    int expected = kInProgress;
    // "Completed" means only that the transfer ran to its end: a 404 counts too, and isSucceed()
    // tells it apart by the status.
    state_.compare_exchange_strong(expected, code == CURLE_OK ? kCompleted : kFailed, std::memory_order_release,
                                   std::memory_order_relaxed);
    // Must stay the last access to the request, since checkCURLState() may release it as soon as
    // it sees this value.
    workerState_.store(kWorkerFinished, std::memory_order_release);
    // From here on the request may already be freed by the main thread.
    workerEnded();
}

// Called on the worker for each piece of the body. Returning anything but the full byte count
// makes libcurl end the transfer.
size_t VHttpRequest::onBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<VHttpRequest*>(self);
    const size_t bytes = size * count;
    // Compares with the room left, so no sum can overflow, and the min keeps the subtraction from
    // going below zero. With a cap of 1048576 and 1048000 bytes stored, 576 more are accepted and
    // 577 refused.
    if (bytes > request->maxResponseSize_ - std::min(request->responseLength_, request->maxResponseSize_)) {
        request->overCap_ = true;
        return 0; // over the cap: libcurl ends the transfer with a write error
    }
    std::vector<char>& buffer = request->responseBuffer_;
    const size_t needed = request->responseLength_ + bytes + 1;
    if (needed > buffer.size()) {
        // Rounds the shortfall up to whole steps. Two pieces of 16384 bytes need 16385 and then
        // 32769 bytes with the terminator, so the buffer grows to 32768 and then to 65536.
        const size_t steps = (needed - buffer.size() + kBufferGrowth - 1) / kBufferGrowth;
        // An exception must not travel through libcurl's C code, so lack of memory becomes a
        // refused piece.
        try {
            buffer.resize(buffer.size() + steps * kBufferGrowth);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    std::copy(data, data + bytes, buffer.begin() + static_cast<std::ptrdiff_t>(request->responseLength_));
    request->responseLength_ += bytes;
    // Lets getResponseData() be read as a C string; the terminator is not part of responseLength_.
    buffer[request->responseLength_] = '\0';
    return bytes;
}

size_t VHttpRequest::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<VHttpRequest*>(self);
    const size_t bytes = size * count;
    if (request->responseHeaders_.size() >= kMaxHeaderLines) return 0;
    try {
        // The line keeps its line ending, which is why getResponseHeadersString() joins the lines
        // without a separator.
        request->responseHeaders_.emplace_back(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

int VHttpRequest::onProgress(void* self, long long, long long, long long, long long) {
    return static_cast<VHttpRequest*>(self)->state_.load(std::memory_order_acquire) == kCancelled ? 1 : 0;
}

// Runs each frame on the main thread until the state leaves "in progress", then unschedules
// itself, so the outcome is delivered once.
void VHttpRequest::update(float) {
    if (getState() == kInProgress) return;
    Scheduler& scheduler = Director::instance().getScheduler();
    scheduler.unscheduleUpdate(this);
    scheduler.unscheduleAllForTarget(this);
    // A cancelled request gets here while its worker may still be running, so the reference is
    // dropped by a separate poll. A worker that was never started means start() took no reference
    // to drop.
    if (workerState_.load(std::memory_order_acquire) != kWorkerNotStarted) {
        scheduler.schedule([this](float dt) { checkCURLState(dt); }, this, 0, kRepeatForever, 0, false,
                           "checkCURLState");
    }
    // Comes last, and the reference from start() keeps the request alive even if the delegate lets
    // go of it in this call.
    if (delegate_) delegate_->requestFinished(*this);
}

void VHttpRequest::checkCURLState(float) {
    if (workerState_.load(std::memory_order_acquire) == kWorkerRunning) return;
    // The scheduler's callback captures this object, so it has to go before the release, which may
    // destroy the request.
    Director::instance().getScheduler().unscheduleAllForTarget(this);
    forgetStarted();
    release();
}

// Failed and cancelled requests count as having no results: the getters built on this then assert
// and answer zero or something empty.
bool VHttpRequest::hasResults(const char* message) const {
    return ENG_ASSERT(getState() == kCompleted, message);
}

bool VHttpRequest::isSucceed() const { return getState() == kCompleted && statusCode_ == 200; }

int VHttpRequest::getResponseStatusCode() const {
    return hasResults("Request not completed") ? static_cast<int>(statusCode_) : 0;
}

const std::vector<std::string>& VHttpRequest::getResponseHeaders() const {
    static const std::vector<std::string> none;
    return hasResults("VHttpRequest::getResponseHeaders() - request not completed") ? responseHeaders_ : none;
}

std::string VHttpRequest::getResponseHeadersString() const {
    std::string joined;
    for (const std::string& line : getResponseHeaders()) joined += line;
    return joined;
}

std::string VHttpRequest::getResponseString() const {
    if (!hasResults("VHttpRequest::getResponseString() - request not completed")) return {};
    // Built from the length, so zero bytes inside the body are kept.
    return std::string(responseBuffer_.data(), responseLength_);
}

// The pointer belongs to the request and is valid only as long as it lives. An empty buffer is
// answered separately because its data() may be null.
const char* VHttpRequest::getResponseData() const {
    if (!hasResults("VHttpRequest::getResponseData() - request not completed") || responseBuffer_.empty()) {
        return "";
    }
    return responseBuffer_.data();
}

int VHttpRequest::getResponseDataLength() const {
    return hasResults("Request not completed") ? static_cast<int>(responseLength_) : 0;
}

// Answers 0 for an empty body and for a failed write alike. A failed write leaves the file already
// at `path` as it was.
int VHttpRequest::saveResponseData(const char* path) const {
    if (!hasResults("VHttpRequest::saveResponseData() - request not completed") || !path) return 0;
    if (responseLength_ == 0) {
        std::remove(path);
        return 0;
    }
    // Written beside the target and renamed over it: a crash or a full disk never leaves a truncated file
    // where a cache would take it for a complete one.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        log("VHttpRequest::saveResponseData() - open file failure");
        return 0;
    }
    bool ok = std::fwrite(responseBuffer_.data(), 1, responseLength_, file) == responseLength_;
    // The call stands before "&& ok" so that it runs even after an earlier failure; the file must
    // be closed in any case.
    ok = std::fflush(file) == 0 && ok;
    // Forces the contents to disk before the rename gives them the final name.
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        log("VHttpRequest::saveResponseData() - write failure");
        std::remove(temporary.c_str());
        return 0;
    }
    return static_cast<int>(responseLength_);
}

std::string VHttpRequest::getCookieString() const {
    return hasResults("VHttpRequest::getCookieString() - request not completed") ? cookieString_ : std::string();
}

int VHttpRequest::getErrorCode() const {
    // A cancelled request's worker may still be writing; its fields are readable once it has returned.
    return workerState_.load(std::memory_order_acquire) == kWorkerRunning ? 0 : errorCode_;
}

std::string VHttpRequest::getFailureCause() const {
    if (workerState_.load(std::memory_order_acquire) == kWorkerRunning) return {};
    // Checked first because such a transfer is in the failed state, often with status 200, and
    // libcurl's own text would speak only of a write error.
    if (overCap_) return "body over the " + sizeText(maxResponseSize_) + " cap";
    if (getState() == kCompleted && statusCode_ != 200) return "HTTP status " + std::to_string(statusCode_);
    return {};
}

std::string VHttpRequest::getErrorMessage() const {
    return workerState_.load(std::memory_order_acquire) == kWorkerRunning ? std::string() : errorMessage_;
}

size_t VHttpRequest::getBufferCapacity() const {
    // Reports the allocated steps, not the body length: under the default cap of 1048576 it is at
    // most 33 steps, or 1081344 bytes, because of the terminator.
    return workerState_.load(std::memory_order_acquire) == kWorkerRunning ? 0 : responseBuffer_.size();
}

// Compares the address and the added pairs only; headers and a body given to setPOSTData() play no
// part.
bool VHttpRequest::isSameRequest(const VHttpRequest* other) const {
    return other && other->url_ == url_ && other->postValues_ == postValues_;
}

// Read in initWithUrl(), so requests that already exist keep the bundle they were created with.
void VHttpRequest::setDefaultCAFile(const std::string& path) { defaultCAFile() = path; }

int VHttpRequest::liveWorkerCount() {
    std::lock_guard<std::mutex> lock(workers().mutex);
    return workers().live;
}

int VHttpRequest::pendingCount() { return static_cast<int>(startedRequests().size()); }

// Blocks the main thread, so no update() runs meanwhile and the requests stay in the started list
// afterwards. The wait gives up the mutex while sleeping, which lets workerEnded() lower the
// count, and it returns at once when no worker is live.
bool VHttpRequest::cancelAllAndWait(double seconds) {
    for (VHttpRequest* request : std::vector<VHttpRequest*>(startedRequests())) request->cancel();
    WorkerCount& count = workers();
    std::unique_lock<std::mutex> lock(count.mutex);
    return count.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return count.live == 0; });
}

void VHttpRequest::setThreadLauncherForTests(ThreadLauncher launcher) { threadLauncher() = std::move(launcher); }
