#pragma once
// A headless director with an overlay node, the built resources, a private store and writable directory,
// and a frame pump that runs until a condition holds (the transfers themselves take real time).
#include "GameFixture.h"
#include "LocalServer.h"

#include "Helper/Share/NetWork/VNet/VHttpRequest.h"
#include "base/Log.h"
#include "scene/Node.h"

#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

class NetFixture : public eng::test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        overlay_ = eng::Node::create();
        eng::Director::instance().setNotificationNode(overlay_);
        VHttpRequest::setDefaultCAFile(MAROVEL_TEST_CERT);
    }
    void TearDown() override {
        // No worker may outlive the test that started it.
        EXPECT_TRUE(VHttpRequest::cancelAllAndWait(5.0));
        pumpFrames(2);
        VHttpRequest::setDefaultCAFile("");
        GameFixture::TearDown();
    }
    /// Runs frames (with a short real pause each) until `done` holds; false after `seconds` of wall time.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            runFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void pumpFrames(int frames) { runFrames(frames); }

    eng::Node* overlay_ = nullptr;
};

/// Records what the delegate heard.
struct RecordingDelegate : VHttpRequestDelegate {
    void requestFinished(VHttpRequest& request) override {
        ++calls;
        state = request.getState();
        if (request.getState() == VHttpRequest::kCompleted) {
            status = request.getResponseStatusCode();
            body = request.getResponseString();
            succeeded = request.isSucceed();
        }
        errorCode = request.getErrorCode();
    }
    int calls = 0;
    int state = -1;
    int status = 0;
    int errorCode = 0;
    bool succeeded = false;
    std::string body;
};

} // namespace nettest
