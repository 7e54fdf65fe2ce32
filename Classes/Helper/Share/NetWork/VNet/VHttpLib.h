#pragma once
// Request queues over VHttpRequest. VHttpLib runs at most a fixed number of transfers at once and decodes
// each answer of the game's service into a JSON document for the caller's callback; VHttpFileLib is the
// same queue for downloads into the writable directory. Main thread only.
#include "Helper/Share/NetWork/VNet/VHttpExtraInfo.h"
#include "Helper/Share/NetWork/VNet/VHttpRequest.h"

#include <functional>
#include <string>
#include <vector>

class VHttpLib : public VHttpRequestDelegate {
public:
    /// Receives the answers that report maintenance (they reach no caller).
    using MaintenanceHandler = std::function<void(rapidjson::Document&)>;
    /// An empty queue running at most `maxRunning` transfers.
    explicit VHttpLib(unsigned maxRunning, MaintenanceHandler onMaintenance = nullptr);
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
    MaintenanceHandler onMaintenance_;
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
