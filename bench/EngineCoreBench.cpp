/*
 * Times raising an Event with 1, 8 and 64 handlers, calling the same handlers through
 * std::function, and resuming 10,000 coroutines that wait for the next frame. The first two also
 * run side by side in one benchmark, which reports their ratio. Handlers and flows are set up
 * before the timed loops, so only raising, calling or resuming is measured.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tests/support/AllocationCounter.h"

namespace {

struct Handler {
    int64_t sum = 0;
    // Kept out of line so that each path pays for a real call and the additions cannot be folded
    // into the calling loop.
    __attribute__((noinline)) void OnValue(int v) { sum += v; }
};

// An Event with N member-function handlers.
void BM_EventRaise(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    // Sized once and never grown, since the event keeps the address of each element.
    std::vector<Handler> handlers(n);
    Engine::Event<int> event;
    for (auto& h : handlers) {
        event += {&h, &Handler::OnValue};
    }
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        event.Raise(1);
    }
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
    // Lets the handlers' memory escape, so the compiler cannot drop the sums as unused.
    benchmark::DoNotOptimize(handlers.data());
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(8)->Arg(64);

// The baseline: the same handlers through a vector of std::function.
void BM_VectorOfFunctions(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<Handler> handlers(n);
    std::vector<std::function<void(int)>> functions;
    for (auto& h : handlers) {
        functions.emplace_back([&h](int v) { h.OnValue(v); });
    }
    for (auto _ : state) {
        for (auto& f : functions) {
            f(1);
        }
    }
    benchmark::DoNotOptimize(handlers.data());
}
BENCHMARK(BM_VectorOfFunctions)->Arg(1)->Arg(8)->Arg(64);

// Both kinds interleaved in one run, so that a noisy machine moves them together.
void BM_EventAgainstFunctions(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<Handler> handlers(n);
    Engine::Event<int> event;
    std::vector<std::function<void(int)>> functions;
    for (auto& h : handlers) {
        event += {&h, &Handler::OnValue};
        functions.emplace_back([&h](int v) { h.OnValue(v); });
    }
    // Reading the clock can cost more than raising to a single handler, so each pair of readings
    // spans 256 rounds.
    constexpr int kRounds = 256;
    using Clock = std::chrono::steady_clock;
    Clock::duration eventTime{}, functionTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            event.Raise(1);
        }
        auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (auto& f : functions) {
                f(1);
            }
        }
        auto t2 = Clock::now();
        eventTime += t1 - t0;
        functionTime += t2 - t1;
    }
    // One raise here means one pass over all n handlers: 1,000 iterations make 256,000 raises, and
    // the figures are per pass, not per handler.
    const double raises = static_cast<double>(state.iterations()) * kRounds;
    state.counters["event_ns"] =
        std::chrono::duration<double, std::nano>(eventTime).count() / raises;
    state.counters["functions_ns"] =
        std::chrono::duration<double, std::nano>(functionTime).count() / raises;
    // Above 1 the event is slower than the functions, below 1 it is faster.
    state.counters["ratio"] = static_cast<double>(eventTime.count()) / functionTime.count();
    benchmark::DoNotOptimize(handlers.data());
}
BENCHMARK(BM_EventAgainstFunctions)->Arg(1)->Arg(8)->Arg(64);

// 10,000 flows waiting on NextFrame(), all resumed in one frame.
void BM_ResumeNextFrameFlows(benchmark::State& state) {
    constexpr int kFlows = 10000;
    Engine::Clock::Reset();
    auto scheduler = std::make_unique<Engine::Scheduler>();
    int64_t resumes = 0;
    std::vector<Engine::Task<>> flows;
    flows.reserve(kFlows);
    for (int i = 0; i < kFlows; ++i) {
        // The counter is a parameter and not a capture: the coroutine frame keeps its parameters,
        // while captures would die with this temporary lambda at the end of the statement.
        flows.push_back([](int64_t& counter) -> Engine::Task<> {
            while (true) {
                co_await Engine::NextFrame();
                ++counter;
            }
        }(resumes));
    }
    for (auto _ : state) {
        // The clock must move on before the scheduler runs, because the flows wait for a new
        // frame; each then counts once and waits again.
        Engine::Clock::Advance(1.0f / 60.0f);
        scheduler->ResumeDue();
    }
    state.SetItemsProcessed(state.iterations() * kFlows);
    // The inverted rate is seconds per resume: 100 iterations are 1,000,000 resumes, and if they
    // take 0.05 s the counter shows 50n.
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFlows,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The flows loop forever, so they are torn down while still waiting: the scheduler first, then
    // the flows, then the clock is reset for whatever runs next.
    scheduler.reset();
    flows.clear();
    Engine::Clock::Reset();
    benchmark::DoNotOptimize(resumes);
}
BENCHMARK(BM_ResumeNextFrameFlows)->Unit(benchmark::kMicrosecond);

}  // namespace
