#pragma once
// The JSON client of the game's service: composes form POSTs to the service's one address, queues them (at
// most 8 at once) and, when the service reports maintenance, drops every request until the time it gave.
// Main thread only.
#include "Helper/Share/NetWork/VNet/VHttpLib.h"
#include "base/Ref.h"

#include <cstdint>
#include <map>
#include <string>

class LocalizedString;

class HttpBase : public eng::Ref {
public:
    static constexpr unsigned kMaxRunningRequests = 8;
    static constexpr int kMaintenanceError = 1000;
    static constexpr int kDefaultReconnectSeconds = 10000;
    static constexpr int kMaintenancePopupTag = -1;

    /// `texts` gives the maintenance popup its words.
    explicit HttpBase(LocalizedString* texts);
    ~HttpBase() override;

    /// The address every JSON request is posted to: --service-url, else the build's (empty on the desktop).
    static std::string serviceUrl();

    /// A POST to the service address with `values` as POST values and an extra info holding the tag, the
    /// request time and both callbacks. Null (logged) when the build has no service address.
    VHttpRequest* createRequest(const std::string& tag, const std::map<std::string, std::string>& values,
                                eng::Ref* target, VHttpJsonSelector callback, eng::Ref* errorTarget = nullptr,
                                VHttpErrorSelector errorCallback = nullptr);
    /// False (the request dropped) during maintenance or for a null request; otherwise queued.
    bool sendRequest(VHttpRequest* request);
    bool sendRequest(const std::string& tag, const std::map<std::string, std::string>& values, eng::Ref* target,
                     VHttpJsonSelector callback, eng::Ref* errorTarget = nullptr,
                     VHttpErrorSelector errorCallback = nullptr);
    /// A maintenance answer: the popup once, then no request until now + "reconnect" seconds.
    void onServerBroken(rapidjson::Document& document);

    VHttpLib& getQueue() { return queue_; }
    /// Seconds since the epoch; 0 = no maintenance.
    int64_t getMaintenanceEnd() const { return maintenanceEnd_; }

protected:
    eng::RefPtr<LocalizedString> texts_;

private:
    VHttpLib queue_;
    int64_t maintenanceEnd_ = 0;
};
