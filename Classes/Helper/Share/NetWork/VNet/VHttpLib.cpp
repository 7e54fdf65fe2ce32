/*
 * Runs requests with a limit on how many are active, and turns each outcome into one callback.
 * sendRequest starts a request or puts it in waiting_. When a request ends, requestFinished
 * decodes or saves the answer, informs the caller and then calls finishRequest, which frees the
 * place and starts waiting work. VHttpFileLib uses the same lists but saves the body to a file and
 * reports a path instead of a JSON document.
 */
#include "Helper/Share/NetWork/VNet/VHttpLib.h"

#include "Helper/Share/ObjectTools.h"
#include "base/Assert.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "files/Files.h"
#include "storage/KeyValueStore.h"

#include <algorithm>

using namespace eng;

namespace {

// " (cause)" when the request knows more than the Part's text says, else nothing.
std::string causeSuffix(const VHttpRequest& request) {
    const std::string cause = request.getFailureCause();
    return cause.empty() ? cause : " (" + cause + ")";
}

void makeErrorDocument(rapidjson::Document& document, int error, const std::string& info) {
    // SetObject also discards whatever a failed parse left in the document.
    document.SetObject();
    auto& allocator = document.GetAllocator();
    document.AddMember("error", error, allocator);
    // The text is copied into the document's allocator, since the caller's string may be gone
    // before the document is read.
    document.AddMember("error_info", rapidjson::Value(info.c_str(), allocator), allocator);
}

void eraseRequest(std::vector<RefPtr<VHttpRequest>>& list, const VHttpRequest* request) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const RefPtr<VHttpRequest>& r) { return r == request; }),
               list.end());
}

bool hasTag(const VHttpRequest& request, const std::string& tag) {
    return request.getExtraInfo() && request.getExtraInfo()->getTag() == tag;
}

} // namespace

VHttpLib::VHttpLib(unsigned maxRunning, MaintenanceHandler onMaintenance)
    : maxRunning_(maxRunning), onMaintenance_(std::move(onMaintenance)) {}

VHttpLib::~VHttpLib() {
    // The requests outlive the queue (they hold themselves while their workers run): they must not call it.
    for (auto& request : running_) request->cancel();
    for (auto& request : waiting_) request->cancel();
}

VHttpRequest* VHttpLib::createHttpRequest(const char* url, int method) {
    return VHttpRequest::createWithUrl(this, url, method);
}

bool VHttpLib::sendRequest(VHttpRequest* request) {
    if (!ENG_ASSERT(request, "request should not be NULL")) return false;
    // A request reports to the queue that created it, so one from another queue must not take a
    // place in these lists.
    if (!ENG_ASSERT(request->getDelegate() == this, "request's delegate should be an instance of VHttpLib")) {
        return false;
    }
    // A request equal to a waiting one joins the waiting list even if a place is free. Running
    // requests are not compared.
    const bool sameIsWaiting = std::any_of(waiting_.begin(), waiting_.end(),
                                           [&](const RefPtr<VHttpRequest>& w) { return w->isSameRequest(request); });
    if (running_.size() < maxRunning_ && !sameIsWaiting) return startRequest(request);
    waiting_.emplace_back(request);
    return true;
}

bool VHttpLib::startRequest(VHttpRequest* request) {
    // A request that cannot start (one already started or cancelled) would hold its place for ever.
    if (!request->start()) return false;
    running_.emplace_back(request);
    return true;
}

// Takes from the back, so the newest request starts first: with A, B and C waiting, C is next. The
// local reference keeps the request alive between leaving waiting_ and entering running_. One that
// cannot start takes no place, and the loop moves on.
void VHttpLib::doNextAction() {
    while (running_.size() < maxRunning_ && !waiting_.empty()) {
        RefPtr<VHttpRequest> next = waiting_.back();
        waiting_.pop_back();
        startRequest(next.get());
    }
}

// The result is true on every path; the outcome is in the document, which always ends up an
// object. A body that does not begin with a brace, such as "[1]" or an empty one, gives "error"
// -2. A body that begins with one but does not parse gives -1, as do cancelled and failed
// requests.
bool VHttpLib::decodeResponse(VHttpRequest& request, rapidjson::Document& document) {
    if (request.isSucceed()) {
        const std::string body = request.getResponseString();
        log("VHttpLib::response = %s", printable(body, VHttpRequest::kLoggedBodyBytes).c_str());
        int error = -1;
        if (!body.empty() && body[0] == '{') {
            std::string why;
            if (ObjectTools::parseDocument(document, body, &why)) {
                if (document.IsObject()) return true;
                why = "not a JSON object";
            }
            log("VHttpLib::decodeResponse() - %s", why.c_str());
        } else {
            log("######### error json format");
            error = -2;
        }
        makeErrorDocument(document, error, "error json format");
        return true;
    }
    if (request.isCanceled()) {
        makeErrorDocument(document, -1, "canceled request manuly");
        log("error reason: %s", "canceled request manuly");
        return true;
    }
    log("error response");
    const std::string info = "error_buffer is " + request.getErrorMessage() +
                             ", error code = " + std::to_string(request.getErrorCode());
    makeErrorDocument(document, -1, info);
    log("error reason: %s%s", info.c_str(), causeSuffix(request).c_str());
    return true;
}

void VHttpLib::requestFinished(VHttpRequest& request) {
    // Erasing the request from running_ may release the last other reference, and it is still used
    // after the callback.
    RefPtr<VHttpRequest> hold(&request);
    if (VHttpExtraInfo* info = request.getExtraInfo()) {
        rapidjson::Document document(nullptr, 1024);
        decodeResponse(request, document);
        const int error = ObjectTools::toInt(ObjectTools::member(document, "error"), -1);
        // Maintenance goes to the handler alone; the request's own JSON callback is not called.
        if (error == 1000) {
            if (onMaintenance_) onMaintenance_(document);
        } else {
            info->callJsonSelector(document);
        }
    }
    // This comes after the callback, so the finished request still holds its place during it. If
    // the queue was full, a request sent from the callback waits first.
    finishRequest(request);
}

// Every finished request must pass through here, or its place stays taken. For a cancelled request
// that was only waiting, the erase finds nothing.
void VHttpLib::finishRequest(VHttpRequest& request) {
    eraseRequest(running_, &request);
    doNextAction();
}

// An empty tag is refused because it would match every request whose info has no tag set.
void VHttpLib::cancelRequestByTag(const std::string& tag, bool alsoRunning) {
    if (tag.empty()) return;
    // Collected first: finishing a request refills the running list.
    std::vector<RefPtr<VHttpRequest>> waiting;
    for (auto& request : waiting_) {
        if (hasTag(*request, tag)) waiting.push_back(request);
    }
    // All matches leave waiting_ before any is finished, since finishing refills running_ and
    // could start a request that is about to be cancelled.
    for (auto& request : waiting) eraseRequest(waiting_, request.get());
    std::vector<RefPtr<VHttpRequest>> running;
    if (alsoRunning) {
        for (auto& request : running_) {
            if (hasTag(*request, tag)) running.push_back(request);
        }
    }
    for (auto* list : {&waiting, &running}) {
        for (auto& request : *list) {
            request->cancel();
            requestFinished(*request);
        }
    }
}

// The file name travels as the tag, which requestFinished uses both for the path and as the store
// key.
bool VHttpFileLib::requestFile(const char* url, const std::string& fileName, Ref* target,
                               VHttpFileSelector callback) {
    VHttpRequest* request = createHttpRequest(url, 0);
    if (!request) return false;
    request->setTimeout(kDownloadTimeoutSeconds);
    request->setMaxResponseSize(kMaxDownloadSize);
    VHttpExtraInfo* info = VHttpExtraInfo::create();
    info->setTag(fileName);
    info->setRequestTime(static_cast<long>(Clock::now()));
    info->setFileCallback(target, callback);
    request->setExtraInfo(info);
    return sendRequest(request);
}

void VHttpFileLib::requestFinished(VHttpRequest& request) {
    RefPtr<VHttpRequest> hold(&request);
    if (VHttpExtraInfo* info = request.getExtraInfo()) {
        std::string path;
        const int id = request.getRequestId();
        const std::string shownUrl = printable(request.getRequestUrl());
        const char* url = shownUrl.c_str();
        if (request.isSucceed()) {
            const std::string fullPath = Files::instance().getWritablePath() + info->getTag();
            // An empty body counts as a failure, and the address is stored only once the file is
            // written. The cache check in FileGetter relies on that order.
            if (request.saveResponseData(fullPath.c_str()) > 0) {
                path = fullPath;
                KeyValueStore::instance().setStringForKey(info->getTag(), request.getRequestUrl());
                log("VHttpRequest[0x%04x] - download succeeded,[url, %s]", id, url);
                // Waiting requests for the same download are answered with this file instead of
                // running again. They are collected first because erasing, or a callback that
                // sends a request, changes waiting_ during the loop. After a failure they stay in
                // the list and get their own attempt.
                std::vector<RefPtr<VHttpRequest>> duplicates;
                for (auto& waiting : waiting_) {
                    if (waiting->isSameRequest(&request)) duplicates.push_back(waiting);
                }
                for (auto& duplicate : duplicates) {
                    eraseRequest(waiting_, duplicate.get());
                    if (VHttpExtraInfo* other = duplicate->getExtraInfo()) other->callFileSelector(path);
                }
            } else {
                log("VHttpRequest[0x%04x] - download finished and responseStatusCode = %d,[url, %s]", id,
                    request.getResponseStatusCode(), url);
            }
        } else if (request.isCanceled()) {
            log("VHttpRequest[0x%04x] - download Cancel,[url, %s]", id, url);
        } else {
            log("VHttpRequest[0x%04x] - download failed,[url, %s]%s", id, url, causeSuffix(request).c_str());
        }
        // The path is still empty on every failed or cancelled branch, which is how the caller
        // recognises failure.
        info->callFileSelector(path);
    }
    finishRequest(request);
}
