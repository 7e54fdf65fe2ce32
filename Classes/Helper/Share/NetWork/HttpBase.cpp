/*
 * Builds tagged form POSTs for one service address and passes them to a queue, with a maintenance
 * gate in front. Creating and sending are separate steps, and the shorter sendRequest joins them,
 * so a null from createRequest simply becomes false. The queue calls onServerBroken for a
 * maintenance answer, which sets maintenanceEnd_, and sendRequest reads that time before it queues
 * anything.
 */
#include "Helper/Share/NetWork/HttpBase.h"

#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/ObjectTools.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/PlatformHooks.h"
#include "ui/PopupLayer.h"

#include <cmath>

using namespace eng;

namespace {

int64_t nowSeconds() { return static_cast<int64_t>(std::floor(Clock::now())); }

} // namespace

// The handler may capture this because queue_ is a member and cancels its requests when it is
// destroyed together with this object.
HttpBase::HttpBase(LocalizedString* texts)
    : texts_(texts), queue_(kMaxRunningRequests, [this](rapidjson::Document& document) { onServerBroken(document); }) {}

HttpBase::~HttpBase() = default;

std::string HttpBase::serviceUrl() {
    const std::string& given = launchOptions().serviceUrl;
    return given.empty() ? std::string(kServiceUrl) : given;
}

VHttpRequest* HttpBase::createRequest(const std::string& tag, const std::map<std::string, std::string>& values,
                                      Ref* target, VHttpJsonSelector callback, Ref* errorTarget,
                                      VHttpErrorSelector errorCallback) {
    const std::string url = serviceUrl();
    if (url.empty()) {
        // The desktop build has no service: nothing leaves the machine unless a run names a server.
        log("HttpBase::createRequest() - no service address, request \"%s\" refused", tag.c_str());
        return nullptr;
    }
    VHttpRequest* request = queue_.createHttpRequest(url.c_str(), VHttpRequest::kMethodPost);
    if (!request) return nullptr;
    for (const auto& [key, value] : values) request->addPOSTValue(key, value);
    VHttpExtraInfo* info = VHttpExtraInfo::create();
    info->setTag(tag);
    info->setRequestTime(static_cast<long>(nowSeconds()));
    info->setJsonCallback(target, callback);
    info->setErrorCallback(errorTarget, errorCallback);
    request->setExtraInfo(info);
    return request;
}

bool HttpBase::sendRequest(VHttpRequest* request) {
    if (!request) return false;
    // A dropped request gets no callback, so the false result is the caller's only sign of it. The
    // gate opens lazily: the first send at or after the end second resets the time to 0 and goes
    // through.
    if (maintenanceEnd_ != 0) {
        if (nowSeconds() < maintenanceEnd_) {
            log("HttpBase::sendRequest() - server under maintenance, request dropped");
            return false;
        }
        maintenanceEnd_ = 0;
    }
    return queue_.sendRequest(request);
}

bool HttpBase::sendRequest(const std::string& tag, const std::map<std::string, std::string>& values, Ref* target,
                           VHttpJsonSelector callback, Ref* errorTarget, VHttpErrorSelector errorCallback) {
    return sendRequest(createRequest(tag, values, target, callback, errorTarget, errorCallback));
}

void HttpBase::onServerBroken(rapidjson::Document& document) {
    const int reconnect =
        ObjectTools::toInt(ObjectTools::member(document, "reconnect"), kDefaultReconnectSeconds);
    // Several requests can be in flight when maintenance starts, and each may bring this answer.
    // Only one that arrives outside a known maintenance period shows the popup, but every one
    // moves the end. With the end at 5000, an answer at 4000 with "reconnect" 2000 shows nothing
    // and sets 6000.
    if (maintenanceEnd_ == 0 || nowSeconds() >= maintenanceEnd_) {
        PopupLayer* popup = PopupLayer::create(
            texts_->localizedStringForKey("Oops").c_str(),
            texts_->localizedStringForKey("The server is under maintenance, we will be back soon!").c_str(), nullptr,
            texts_->localizedStringForKey("OK").c_str(), nullptr);
        if (popup) popup->show(kMaintenancePopupTag);
    }
    // 64 bits: now + reconnect overflows a 32-bit long in 2038 or with a large reconnect.
    maintenanceEnd_ = nowSeconds() + static_cast<int64_t>(reconnect);
}
