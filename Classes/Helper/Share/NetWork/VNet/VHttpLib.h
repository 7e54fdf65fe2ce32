#pragma once
// Request queues over VHttpRequest. VHttpLib runs at most a fixed number of transfers at once and decodes
// each answer of the game's service into a JSON document for the caller's callback; VHttpFileLib is the
// same queue for downloads into the writable directory. Main thread only.
#include "Helper/Share/NetWork/VNet/VHttpRequest.h"
#include "base/Ref.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

class HttpBase;
class VHttpExtraInfo;

/// Member-function callbacks of an engine object (cast a derived class's member with the helpers below).
using VHttpFileSelector = void (eng::Ref::*)(const std::string& tag, const std::string& path);
using VHttpJsonSelector = void (eng::Ref::*)(const VHttpExtraInfo* info, rapidjson::Document& document);
using VHttpErrorSelector = void (eng::Ref::*)(const std::string& tag, rapidjson::Document& document);

template <class T>
VHttpFileSelector fileSelector(void (T::*method)(const std::string&, const std::string&)) {
    return static_cast<VHttpFileSelector>(method);
}
template <class T>
VHttpJsonSelector jsonSelector(void (T::*method)(const VHttpExtraInfo*, rapidjson::Document&)) {
    return static_cast<VHttpJsonSelector>(method);
}
template <class T>
VHttpErrorSelector errorSelector(void (T::*method)(const std::string&, rapidjson::Document&)) {
    return static_cast<VHttpErrorSelector>(method);
}

/// The caller's bookkeeping attached to a request: who hears of the answer, the request's name, its time.
class VHttpExtraInfo : public eng::Ref {
public:
    static VHttpExtraInfo* create();
    bool init() { return true; }
    ~VHttpExtraInfo() override = default;

    virtual long getRequestTime() const { return requestTime_; }
    virtual void setRequestTime(long seconds) { requestTime_ = seconds; }
    virtual const std::string& getTag() const { return tag_; }
    virtual void setTag(const std::string& tag) { tag_ = tag; }

    void setFileCallback(eng::Ref* target, VHttpFileSelector callback);
    void setJsonCallback(eng::Ref* target, VHttpJsonSelector callback);
    void setErrorCallback(eng::Ref* target, VHttpErrorSelector callback);
    /// Calls the file callback with the tag and `path`; false when no file target is set.
    bool callFileSelector(const std::string& path) const;
    /// Calls the JSON callback; false when no JSON target is set.
    bool callJsonSelector(rapidjson::Document& document) const;

    VHttpExtraInfo() = default;

private:
    eng::RefPtr<eng::Ref> fileTarget_;
    VHttpFileSelector fileCallback_ = nullptr;
    eng::RefPtr<eng::Ref> jsonTarget_;
    VHttpJsonSelector jsonCallback_ = nullptr;
    eng::RefPtr<eng::Ref> errorTarget_;
    VHttpErrorSelector errorCallback_ = nullptr;
    std::string tag_;
    long requestTime_ = 0;
};

class VHttpLib : public VHttpRequestDelegate {
public:
    /// An empty queue running at most `maxRunning` transfers; `server` hears of maintenance answers.
    explicit VHttpLib(unsigned maxRunning, HttpBase* server = nullptr);
    /// Cancels what is still queued or running (their delegate is this queue).
    ~VHttpLib() override;
    VHttpLib(const VHttpLib&) = delete;
    VHttpLib& operator=(const VHttpLib&) = delete;

    VHttpRequest* createHttpRequest(const char* url, int method);
    bool sendRequest(VHttpRequest* request);
    void doNextAction();
    bool decodeResponse(VHttpRequest& request, rapidjson::Document& document);
    void requestFinished(VHttpRequest& request) override;
    void cancelRequestByTag(const std::string& tag, bool alsoRunning);

    size_t runningCount() const { return running_.size(); }
    size_t waitingCount() const { return waiting_.size(); }

protected:
    /// Takes a handled request out of the running list (or the waiting list, for a cancelled one) and refills.
    void finishRequest(VHttpRequest& request);

    std::vector<eng::RefPtr<VHttpRequest>> running_;
    std::vector<eng::RefPtr<VHttpRequest>> waiting_;
    unsigned maxRunning_;

private:
    bool startRequest(VHttpRequest* request);
    HttpBase* server_;
};

class VHttpFileLib : public VHttpLib {
public:
    /// Downloads run at most this long; a picture larger than the cap fails.
    static constexpr int kDownloadTimeoutSeconds = 60;
    static constexpr size_t kMaxDownloadSize = 8u << 20;

    using VHttpLib::VHttpLib;
    /// Downloads `url` into the writable directory as `fileName`, then calls the callback with the name and
    /// the full path (empty on failure).
    bool requestFile(const char* url, const std::string& fileName, eng::Ref* target, VHttpFileSelector callback);
    void requestFinished(VHttpRequest& request) override;
};
