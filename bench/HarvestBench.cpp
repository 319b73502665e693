// The core loop's costs: one berry's whole road, and a busy frame of many
// bushes and hoovers, beside the world's plain update dispatch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>

#include "bench/Brief.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Component.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/stats/Stats.h"
#include "game/RegisterGameTypes.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Hoover.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace Zembrin::Bramblewick::Harvesting;
namespace Stats = ZembrinGames::Tessel::Stats;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Zembrin::Tessel::Backbone::Users::Components::StatsComponent;

// A scene of the small harvesting tree of the tests, running headless, with
// a container too large ever to fill.
struct HarvestWorld {
    explicit HarvestWorld(const char* sceneFile)
        : assets((Zembrin::Bramblewick::RegisterGameTypes(),
                  std::string(BRAMBLEWICK_TEST_DATA) + "/harvest")) {
        Engine::Clock::Reset();
        runtime = std::make_unique<Engine::Runtime>();
        auto* carrier = assets.Load<UserCarrier>("Carrier.json");
        carrier->Reset();
        auto* capacityModel = assets.Load<Stats::UintStatModel>("Capacity.json");
        more = std::make_unique<Stats::UintModifier>(std::numeric_limits<uint32_t>::max() - 100,
                                                     Stats::ModifierType::Flat, capacityModel);
        carrier->Current->GetComponent<StatsComponent>()
            ->Find<uint32_t>(capacityModel)
            .AddModifier(more.get());
        scene = assets.Load<Engine::SceneAsset>(sceneFile)->Clone(runtime->GetWorld(), true);
        runtime->Frame(kFrame);
    }
    ~HarvestWorld() {
        runtime.reset();
        Engine::Clock::Reset();
    }
    template <class T>
    T& Get(const std::string& path) {
        return *scene->Find(path)->GetComponent<T>();
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            runtime->Frame(dt);
        }
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    Engine::ScopedLogCapture quiet;
    Engine::AssetDatabase assets;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Stats::UintModifier> more;
    Engine::Scene* scene = nullptr;
};

// One berry from its tear-off to the HUD: the shake, the flight, the hoover
// (loot bonus, container add, deposit, label), the bar and the balance's
// text. Frames of a quarter second keep the road to a few frames; the wait
// for a berry to grow back is not counted.
void BM_BerryFromTearOffToHud(benchmark::State& state) {
    HarvestWorld world("HarvestScene.json");
    auto& bush = world.Get<BushController>("Near Bush");
    bush.healPoint = 0;
    auto& hoover = world.Get<HooverController>("Character/Hoover");
    Engine::Transform* end = world.scene->Find("Character/Hoover/Intake")->GetTransform();
    Engine::Transform* control = world.scene->Find("Character/Hoover/Mouth")->GetTransform();
    const Engine::Text& balance = world.Get<Engine::Text>("HUD/Balance");
    const float dt = 0.25f;
    auto deliverOne = [&] {
        const uint32_t shown = balance.Revision();
        bush.TryPickBerry(end, control, 5.0f,
                          JuiceReceiver(&hoover, &HooverController::ReceiveJuice));
        int frames = 0;
        while (balance.Revision() == shown) {
            world.runtime->Frame(dt);
            ++frames;
        }
        return frames;
    };
    // The first berries make the label and grow the pools.
    for (int i = 0; i < 10; ++i) {
        while (!bush.HasReadyBerries()) {
            world.Frames(1, dt);
        }
        deliverOne();
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (!bush.HasReadyBerries()) {
            world.Frames(1, dt);
        }
        const uint64_t before = Bench::AllocationCount();
        state.ResumeTiming();
        frames += deliverOne();
        allocations += Bench::AllocationCount() - before;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_berry"] = static_cast<double>(allocations) / n;
    state.counters["frames_per_berry"] = static_cast<double>(frames) / n;
}
BENCHMARK(BM_BerryFromTearOffToHud)->Unit(benchmark::kMicrosecond);

// Does nothing each frame: the world's dispatch alone.
class Idle : public Engine::Component {
protected:
    __attribute__((noinline)) void OnFrame() override { benchmark::ClobberMemory(); }
};

// Fourteen bushes of five berries, the character and twenty minions'
// hoovers, each within reach of a bush, harvesting without end: tear-offs,
// flights, labels, regrowth. Beside it, in the same run, a world of as many
// idle components: what the world's update dispatch of those objects costs.
void BM_HarvestFrameAgainstDispatch(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto makeCrowd = [] {
        auto crowd = std::make_unique<HarvestWorld>("Crowd.json");
        for (int k = 1; k <= 20; ++k) {
            const std::string minion = "Minion " + std::to_string(k);
            crowd->Get<MinionBackpackController>(minion).SetCapacity(
                std::numeric_limits<uint32_t>::max());
            crowd->Get<HooverController>(minion + "/Hoover").SetState(1, 5.0f, 0.0f, nullptr);
        }
        return crowd;
    };
    // The baseline's world is made while it is the one running, then the
    // crowd's is made again on top of it: objects join the running world.
    const size_t running = makeCrowd()->runtime->GetWorld().RunningCount();
    auto baseline = std::make_unique<Engine::Runtime>();
    Engine::World& idle = baseline->GetWorld();
    for (size_t i = 0; i < running; ++i) {
        Engine::SceneObject::Create("idle")->AddComponent<Idle>();
    }
    idle.StartPending();
    auto crowdWorld = makeCrowd();
    HarvestWorld& crowd = *crowdWorld;
    crowd.Frames(Bench::Count(60 * 30, 60));  // every berry has been round, every pool has grown

    // The frame phase (every OnFrame) timed from inside the crowd's frames.
    Clock::time_point updateBegan;
    Clock::duration frameTime{}, updateTime{}, dispatchTime{};
    Engine::Connection phases = crowd.runtime->PhaseBegun().Add(
        Engine::Delegate<Engine::Runtime::Phase>::Kept([&](Engine::Runtime::Phase phase) {
            if (phase == Engine::Runtime::Phase::Frame) {
                updateBegan = Clock::now();
            } else if (phase == Engine::Runtime::Phase::Navigation) {
                updateTime += Clock::now() - updateBegan;
            }
        }));
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = Bench::AllocationCount();
        auto t0 = Clock::now();
        crowd.runtime->Frame(HarvestWorld::kFrame);
        auto t1 = Clock::now();
        allocations += Bench::AllocationCount() - before;
        idle.RunFrame();
        auto t2 = Clock::now();
        frameTime += t1 - t0;
        dispatchTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["components"] = static_cast<double>(running);
    state.counters["frame_us"] = us(frameTime);
    state.counters["harvest_update_us"] = us(updateTime);
    state.counters["dispatch_us"] = us(dispatchTime);
    state.counters["update_over_dispatch"] =
        static_cast<double>(updateTime.count()) / static_cast<double>(dispatchTime.count());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    phases.Disconnect();
    crowdWorld.reset();  // the crowd's runtime goes first, as it came last
}
BENCHMARK(BM_HarvestFrameAgainstDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
