// A frame of the whole game while an analytics batch is in flight, against
// the same frame with none: the frame never waits on the network. The batch
// goes to a loopback port that takes the connection and never answers, so
// it stays in flight for the whole measurement.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Brief.h"
#include "bench/GameSession.h"
#include "bench/SilentPort.h"
#include "engine/analytics/AnalyticsClient.h"
#include "tests/support/AllocationCounter.h"

namespace {

const int kWarmUp = Bench::Count(300);

void TimeFrames(benchmark::State& state, bool batchInFlight) {
    Bench::SilentPort port("/events");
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
    ->Iterations(Bench::Count(2000))
    ->Repetitions(Bench::Count(3, 1))
    ->Unit(benchmark::kMicrosecond);

void BM_GameFrameAnalyticsBatchInFlight(benchmark::State& state) {
    TimeFrames(state, true);
}
BENCHMARK(BM_GameFrameAnalyticsBatchInFlight)
    ->Iterations(Bench::Count(2000))
    ->Repetitions(Bench::Count(3, 1))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
