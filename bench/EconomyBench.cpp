/*
 * Times two of the game's frequent sums, a one-unit currency deposit and the recount of a modified
 * stat, and reports how many allocations each takes. Both benchmarks do their set-up first, read
 * the allocation counter just before the timed loop, and divide its growth by the iterations. The
 * deposit goes through the economic component of the carrier loaded from the real assets, with one
 * listener on its event.
 */
#include <benchmark/benchmark.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/stats/Stats.h"
#include "game/RegisterGameTypes.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace Zembrin::Tessel::Economics;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;

struct Listener {
    int64_t count = 0;
    void OnProcessed() { ++count; }
};

// Every harvested berry ends in one of these.
void BM_JuiceDepositThroughTheComponent(benchmark::State& state) {
    Engine::ScopedLogCapture quiet;
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    auto* carrier = assets.Load<UserCarrier>("profile/UserCarrier.json");
    auto* juice = assets.Load<Currency>("economy/Juice.json");
    auto economy = carrier->Current->GetComponent<EconomicComponent>();
    Listener listener;
    // The event is given the address of a local, so the listener is removed again before this
    // function returns.
    economy->TransactionProcessed() += {&listener, &Listener::OnProcessed};
    // Built once and reused, so that making a transaction is not part of the figures.
    const Transaction deposit(TransactionKind::Deposit, juice, 1);
    economy->Process(deposit);  // warm: the account list settles
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        economy->Process(deposit);
    }
    state.counters["allocs_per_deposit"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
    economy->TransactionProcessed().Remove(&listener, &Listener::OnProcessed);
}
BENCHMARK(BM_JuiceDepositThroughTheComponent);

void BM_StatRecountWithFiveModifiers(benchmark::State& state) {
    using namespace ZembrinGames::Tessel::Stats;
    FloatStatModel model;
    FloatStat stat;
    stat.Initialize(&model, 3.0f);
    std::vector<FloatModifier> modifiers;
    for (int i = 0; i < 5; ++i) {
        // Gives flat 0.1, multiply 0.2, flat 0.3, multiply 0.4 and flat 0.5, so a recount meets
        // both kinds.
        modifiers.emplace_back(0.1f * static_cast<float>(i + 1),
                               i % 2 ? ModifierType::Multiply : ModifierType::Flat, &model);
    }
    // A second loop, because the stat is given addresses: growing the vector after that could move
    // the modifiers away from them.
    for (auto& m : modifiers) {
        stat.AddModifier(&m);
    }
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        stat.RecountCurrent();
        benchmark::DoNotOptimize(stat.CurrentValue());
    }
    state.counters["allocs_per_recount"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StatRecountWithFiveModifiers);

}  // namespace
