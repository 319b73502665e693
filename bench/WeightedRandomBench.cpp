// A weighted draw from a randomiser, plain and with dynamic modifiers,
// against the uniform draw under it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "framework/snippets/WeightedRandom.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace Zembrin::Tessel::Snippets;

// Settings for plain int contents. The inherited constructors let MakeSettings hand over its
// vector of entries directly.
class Settings final : public RandomiserSettings<int> {
public:
    using RandomiserSettings::RandomiserSettings;
    // Makes new elements on each call, one per entry and in the same order.
    std::vector<std::shared_ptr<IWeightedElement<int>>> CreateElements() const override {
        std::vector<std::shared_ptr<IWeightedElement<int>>> elements;
        for (const auto& settings : ElementsSettings()) {
            auto element = std::make_shared<WeightedElement<int>>();
            element->LoadSettings(settings);
            elements.push_back(element);
        }
        return elements;
    }
};

// Contents are the indices themselves and weights cycle from 1 to 5. The flag is false for every
// seventh entry, starting with entry 0. Entry 7, for example, gets weight 1 + 7 % 5 = 3 and false,
// entry 8 gets weight 4 and true.
Settings MakeSettings(int count) {
    std::vector<WeightedElementSettings<int>> entries;
    for (int i = 0; i < count; ++i) {
        entries.emplace_back(WeightedContent<int>(i, 1.0f + static_cast<float>(i % 5)), i % 7 != 0,
                             WeightModifier(ArithmeticalOperation::Multiply, 1.5f));
    }
    return Settings(std::move(entries));
}

// Call it after the timed loop, when the iteration count is final; before must be read just ahead
// of that loop, or setup is counted as well.
void Report(benchmark::State& state, uint64_t before) {
    const uint64_t allocations = Bench::AllocationCount() - before;
    state.counters["allocs_per_draw"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
}

void BM_UniformDraw(benchmark::State& state) {
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Random::Between(0.0f, 1.0f));
    }
    Report(state, before);
}
BENCHMARK(BM_UniformDraw);

// Runs with 4, 16 and 64 elements, so the way the cost grows with their number can be seen.
void BM_WeightedDraw(benchmark::State& state) {
    Randomiser<int> randomiser;
    randomiser.LoadSettings(MakeSettings(static_cast<int>(state.range(0))));
    benchmark::DoNotOptimize(randomiser.GetRandomContent());  // the draw's room is made
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(randomiser.GetRandomContent());
    }
    Report(state, before);
}
BENCHMARK(BM_WeightedDraw)->Arg(4)->Arg(16)->Arg(64);

void BM_WeightedDrawWithModifiers(benchmark::State& state) {
    Randomiser<int> randomiser;
    randomiser.LoadSettings(MakeSettings(static_cast<int>(state.range(0))));
    // Built once outside the loop, so the vector's own allocation is not counted. Both 1 and 3 are
    // among the contents 0 to 15 that MakeSettings creates here.
    const std::vector<WeightedElementModifier<int>> dynamic = {
        {1, WeightModifier(ArithmeticalOperation::Addition, 2.0f)},
        {3, WeightModifier(ArithmeticalOperation::Subtract, 0.5f)},
    };
    // One draw ahead of the count, so that anything only the first draw sets up stays out of the
    // figures.
    benchmark::DoNotOptimize(randomiser.GetRandomContentWithModifiers(dynamic));
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(randomiser.GetRandomContentWithModifiers(dynamic));
    }
    Report(state, before);
}
BENCHMARK(BM_WeightedDrawWithModifiers)->Arg(16);

}  // namespace
