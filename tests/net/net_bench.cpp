// The main thread never waits for the network: frames while eight transfers stall on a local server.
// Reports the longest frame against the 1/60 s budget (measured, never failing on a time).
#include "Helper/Share/NetWork/VNet/VHttpRequest.h"
#include "LocalServer.h"
#include "base/Director.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

void BM_FramesWhileTransfersStall(benchmark::State& state) {
    nettest::LocalServer server;
    server.stallOn("/stall");
    server.start();
    VHttpRequestDelegate delegate;
    for (int i = 0; i < 8; ++i) VHttpRequest::createWithUrl(&delegate, server.url("/stall").c_str(), 1)->start();
    server.waitForArrivals(8);

    eng::Director& director = eng::Director::instance();
    double longest = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        director.mainLoop(1.0f / 60);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        longest = std::max(longest, took);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, 1.0 / 60 - took)));
        state.ResumeTiming();
    }
    state.counters["longest_frame_us"] = longest * 1e6;
    state.counters["frame_budget_us"] = 1e6 / 60;
    state.counters["stalled_transfers"] = VHttpRequest::liveWorkerCount();
    VHttpRequest::cancelAllAndWait(5.0);
    for (int i = 0; i < 3; ++i) director.mainLoop(1.0f / 60);
}
// Ten seconds of frames at 60 a second, each followed by the rest of its frame time, as a phone runs them.
BENCHMARK(BM_FramesWhileTransfersStall)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
