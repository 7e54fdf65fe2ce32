#include "base/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::MainThread {
namespace {

std::mutex g_mutex;
std::thread::id g_engineThread; // guarded by g_mutex; default id = no frame yet
std::vector<std::function<void()>> g_pending; // guarded by g_mutex
std::atomic<bool> g_hasPending{false};

} // namespace

void adoptCurrentThread() {
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_engineThread = self;
}

bool isCurrent() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engineThread == std::this_thread::get_id();
}

void post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pending.push_back(std::move(task));
    g_hasPending = true;
}

void runOrPost(std::function<void()> task) {
    if (isCurrent()) {
        task();
    } else {
        post(std::move(task));
    }
}

void runPending() {
    if (!g_hasPending.load(std::memory_order_acquire)) return; // the usual frame: no lock, no allocation
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tasks.swap(g_pending);
        g_hasPending = false;
    }
    for (std::function<void()>& task : tasks) task(); // a task may post more: they run next frame
}

} // namespace eng::MainThread
