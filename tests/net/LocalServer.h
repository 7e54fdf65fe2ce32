#pragma once
// An HTTP (or https) server on 127.0.0.1, on a port the system picks, run by the test itself. It records
// every request it gets and can hold answers back (a stalled server) until the test lets them go.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentLength;
    std::string acceptEncoding;
};

class LocalServer {
public:
    /// Plain HTTP, or https with the given certificate and key.
    explicit LocalServer(const char* cert = nullptr, const char* key = nullptr) {
        if (cert) {
            server_ = std::make_unique<httplib::SSLServer>(cert, key);
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        // Enough workers for every stalled answer a test holds at once, and more.
        server_->new_task_queue = [] { return new httplib::ThreadPool(24); };
        // Recorded before the answer is written: once a client has its answer, the request is in seen().
        server_->set_post_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) { record(request); });
        https_ = cert != nullptr;
    }
    ~LocalServer() { stop(); }

    httplib::Server& http() { return *server_; }

    /// Starts listening; answers the port.
    int start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        releaseStalled();
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::string url(const std::string& path) const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    /// Adds a route whose answers wait until releaseStalled() (or the server stops).
    void stallOn(const std::string& path, const std::string& answer = "{\"error\":0}") {
        server_->Get(path, [this, answer](const httplib::Request& request, httplib::Response& response) {
            noteArrival(request);
            waitForRelease();
            response.set_content(answer, "application/json");
        });
        server_->Post(path, [this, answer](const httplib::Request& request, httplib::Response& response) {
            noteArrival(request);
            waitForRelease();
            response.set_content(answer, "application/json");
        });
    }
    void releaseStalled() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    /// Requests that reached a stalled route, in arrival order (their paths and bodies).
    std::vector<SeenRequest> arrivals() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }
    /// Requests answered so far (or being answered).
    std::vector<SeenRequest> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    size_t countSeen(const std::string& path) const {
        size_t n = 0;
        for (const SeenRequest& r : seen()) n += r.path == path;
        return n;
    }
    /// Waits (wall time) until `count` requests have reached the stalled routes.
    bool waitForArrivals(size_t count, double seconds = 10) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return arrivals_.size() >= count; });
    }

private:
    static SeenRequest describe(const httplib::Request& request) {
        return {request.method, request.path, request.body, request.get_header_value("Content-Length"),
                request.get_header_value("Accept-Encoding")};
    }
    void record(const httplib::Request& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(describe(request));
    }
    void noteArrival(const httplib::Request& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        arrivals_.push_back(describe(request));
        changed_.notify_all();
    }
    void waitForRelease() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return released_; });
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool https_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::vector<SeenRequest> arrivals_;
    std::vector<SeenRequest> seen_;
};

} // namespace nettest
