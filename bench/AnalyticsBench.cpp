// A frame of the whole game while an analytics batch is in flight, against
// the same frame with none: the frame never waits on the network. The batch
// goes to a loopback port that takes the connection and never answers, so
// it stays in flight for the whole measurement.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "bench/GameSession.h"
#include "engine/analytics/AnalyticsClient.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kWarmUp = 300;

class SilentPort {
public:
    SilentPort() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof(address);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(_socket, 16);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/events";
    }
    ~SilentPort() { ::close(_socket); }
    const std::string& Url() const { return _url; }

private:
    int _socket = -1;
    std::string _url;
};

void TimeFrames(benchmark::State& state, bool batchInFlight) {
    SilentPort port;
    Engine::AnalyticsOverrides overrides;
    if (batchInFlight) {
        overrides.endpoint = port.Url();
    }
    Engine::AnalyticsClient::SetOverrides(overrides);
    {
        Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR);
        auto& client = game.Runtime().GetAnalytics();
        for (int i = 0; i < kWarmUp; ++i) {
            game.Frame();
        }
        const uint64_t before = Bench::AllocationCount();
        for (auto _ : state) {
            game.Frame();
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(Bench::AllocationCount() - before) /
            static_cast<double>(state.iterations());
        state.counters["batch_in_flight"] = client.IsSending() ? 1 : 0;
        if (batchInFlight != client.IsSending()) {
            state.SkipWithError("the batch was not in flight as the benchmark needs");
        }
    }
    Engine::AnalyticsClient::SetOverrides({});
}

void BM_GameFrameNoAnalyticsBatch(benchmark::State& state) {
    TimeFrames(state, false);
}
BENCHMARK(BM_GameFrameNoAnalyticsBatch)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

void BM_GameFrameAnalyticsBatchInFlight(benchmark::State& state) {
    TimeFrames(state, true);
}
BENCHMARK(BM_GameFrameAnalyticsBatchInFlight)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
