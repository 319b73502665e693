// A frame of an island of minions at work, at two sizes (20 minions on 60
// bushes, and ten times that) and as a crowd of 300 on 30 bushes, most of
// them waiting for a bush, beside the world's plain update dispatch of as
// many components: what choosing the nearest free bush, walking, picking
// and unloading cost as the island grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Brief.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Runtime.h"
#include "game/RegisterGameTypes.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MinionIsland.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The island with its own runtime, its minions a minute into their rounds.
struct MinionWorld {
    MinionWorld(int bushes, int minions)
        : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        Engine::Clock::Reset();
        runtime = std::make_unique<Engine::Runtime>();
        island = std::make_unique<Testing::MinionIsland>(assets, bushes, minions);
        for (int i = 0; i < Bench::Count(60 * 60, 60); ++i) {
            runtime->Frame(kFrame);
        }
    }
    ~MinionWorld() {
        island.reset();
        runtime.reset();
        Engine::Clock::Reset();
    }
    Engine::ScopedLogCapture quiet;
    Engine::AssetDatabase assets;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Testing::MinionIsland> island;
};

class Idle : public Engine::Component {
protected:
    __attribute__((noinline)) void OnFrame() override { benchmark::ClobberMemory(); }
};

void BM_MinionIslandFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int minions = static_cast<int>(state.range(0));
    const int bushes = static_cast<int>(state.range(1));
    const auto data = std::filesystem::temp_directory_path() / "bramblewick-minion-bench";
    Engine::Application::SetDataFolder(data.string());
    // The baseline is made while it is the one running; the island is made
    // on top of it (objects join the running world).
    const size_t running =
        std::make_unique<MinionWorld>(bushes, minions)->runtime->GetWorld().RunningCount();
    auto baseline = std::make_unique<Engine::Runtime>();
    Engine::World& idle = baseline->GetWorld();
    for (size_t i = 0; i < running; ++i) {
        Engine::SceneObject::Create("idle")->AddComponent<Idle>();
    }
    idle.StartPending();
    auto world = std::make_unique<MinionWorld>(bushes, minions);

    Clock::time_point updateBegan;
    Clock::duration frameTime{}, updateTime{}, dispatchTime{};
    Engine::Connection phases = world->runtime->PhaseBegun().Add(
        Engine::Delegate<Engine::Runtime::Phase>::Kept([&](Engine::Runtime::Phase phase) {
            if (phase == Engine::Runtime::Phase::Frame) {
                updateBegan = Clock::now();
            } else if (phase == Engine::Runtime::Phase::Navigation) {
                updateTime += Clock::now() - updateBegan;
            }
        }));
    uint64_t allocations = 0;
    const uint64_t searches = world->island->island->Searches();
    for (auto _ : state) {
        const uint64_t before = Bench::AllocationCount();
        const auto t0 = Clock::now();
        world->runtime->Frame(kFrame);
        const auto t1 = Clock::now();
        allocations += Bench::AllocationCount() - before;
        idle.RunFrame();
        const auto t2 = Clock::now();
        frameTime += t1 - t0;
        dispatchTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["components"] = static_cast<double>(running);
    state.counters["frame_us"] = us(frameTime);
    state.counters["update_us"] = us(updateTime);
    state.counters["dispatch_us"] = us(dispatchTime);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["searches_per_frame"] =
        static_cast<double>(world->island->island->Searches() - searches) / n;
    phases.Disconnect();
    world.reset();  // the island's runtime goes first, as it came last
    baseline.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MinionIslandFrame)
    ->ArgNames({"minions", "bushes"})
    ->Args({20, 60})
    ->Args({200, 600})
    ->Args({300, 30})  // ten huts' crowd, most of it waiting for a free bush
    ->Unit(benchmark::kMicrosecond);

}  // namespace
