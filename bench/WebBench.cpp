// The per-frame polling of web requests in flight, against the same poll
// with nothing in flight. Counts libcurl's own allocations as well as ours.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/SilentPort.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"
#include "tests/support/AllocationCounter.h"

namespace {

std::atomic<uint64_t> g_transportAllocations{0};

void* CountedMalloc(size_t size) {
    ++g_transportAllocations;
    return std::malloc(size);
}
void* CountedRealloc(void* p, size_t size) {
    ++g_transportAllocations;
    return std::realloc(p, size);
}
char* CountedStrdup(const char* text) {
    ++g_transportAllocations;
    return ::strdup(text);
}
void* CountedCalloc(size_t count, size_t size) {
    ++g_transportAllocations;
    return std::calloc(count, size);
}

// Before the engine's first request, so that libcurl allocates through these.
void CountTransportAllocations() {
    static const bool counted =
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, &CountedMalloc, &std::free, &CountedRealloc,
                             &CountedStrdup, &CountedCalloc) == CURLE_OK;
    benchmark::DoNotOptimize(counted);
}

uint64_t AllAllocations() {
    return Bench::AllocationCount() + g_transportAllocations.load();
}

void BM_WebPoll(benchmark::State& state) {
    CountTransportAllocations();
    Bench::SilentPort port;
    Engine::WebClient client;
    std::vector<std::unique_ptr<Engine::WebRequest>> requests;
    for (int64_t i = 0; i < state.range(0); ++i) {
        requests.push_back(std::make_unique<Engine::WebRequest>(port.Url(), "POST"));
        requests.back()->SetUpload({"{\"frame\":1}", "application/json"});
        requests.back()->SetDownload({});
        requests.back()->SetTimeout(0);
        requests.back()->Send();
    }
    // Connected and the requests written: from here on each poll only looks.
    for (int i = 0; i < 50; ++i) {
        client.WaitForTraffic(2);
        client.Poll();
    }
    const uint64_t before = AllAllocations();
    for (auto _ : state) {
        client.Poll();
    }
    const uint64_t allocations = AllAllocations() - before;
    state.counters["in_flight"] = static_cast<double>(client.InFlightCount());
    state.counters["allocs_per_poll"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
}
// 0 in flight is the baseline: the poll every frame pays anyway.
BENCHMARK(BM_WebPoll)->Arg(0)->Arg(1)->Arg(16);

}  // namespace
