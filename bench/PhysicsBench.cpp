/*
 * Times PhysicsWorld::Step over volumes of which a chosen set is nudged at random before each
 * step. The scene structs fill a runtime of their own, remember the transforms to move and take
 * one step in the constructor, so the first step over a fresh scene is never measured. Callers
 * then alternate Move and physics.Step, timing the step only. The two comparing benchmarks keep
 * both worlds alive and step them in turn, so that a slow spell of the machine tends to fall on
 * both, and report through counters.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/AllocationCounter.h"

namespace {

// N volumes over an island-sized field (density kept as N grows), `moving`
// of them (a tenth unless told) moving each step; one in five is a trigger.
struct Field {
    explicit Field(int n, int moving = 0) {
        // Picks every n-th volume as a mover: 2000 / 200 gives 10 and 20000 / 200 gives 100. Keep
        // moving no greater than n, or this becomes 0 and the modulo below divides by zero.
        const int every = moving > 0 ? n / moving : 10;
        Engine::Clock::Reset();
        Engine::Random::Seed(3);
        // The area grows with n, so each volume has 1.8 square units at any size: the side is 60
        // for 2000 volumes and about 190 for 20000.
        const float side = 60.0f * std::sqrt(static_cast<float>(n) / 2000.0f);
        for (int i = 0; i < n; ++i) {
            auto* node = Engine::SceneObject::Create("c");
            node->GetTransform()->SetPosition(
                {Engine::Random::Between(0.0f, side), 0, Engine::Random::Between(0.0f, side)});
            Engine::Volume* c = nullptr;
            if (i % 3 == 0) {
                c = node->AddComponent<Engine::BoxVolume>();
            } else if (i % 3 == 1) {
                c = node->AddComponent<Engine::SphereVolume>();
            } else {
                c = node->AddComponent<Engine::CapsuleVolume>();
            }
            // With every at 10 or 100, each mover's index is also a multiple of 5, so all movers
            // are triggers. Their shapes still vary: 0 is a box, 10 a sphere, 20 a capsule.
            c->trigger = i % 5 == 0;
            if (i % every == 0) {
                movers.push_back(node->GetTransform());
            }
        }
        physics.Step();
    }
    // A random walk in x and z without bounds, so movers near the edge may leave the field.
    void Move() {
        for (auto* t : movers) {
            t->SetPosition(t->Position() + Vector3(Engine::Random::Between(-0.2f, 0.2f), 0,
                                                   Engine::Random::Between(-0.2f, 0.2f)));
        }
    }
    using Vector3 = Engine::Vector3;
    // Must stay above the two references, which are bound to its parts in declaration order.
    Engine::Runtime runtime;
    Engine::World& world = runtime.GetWorld();
    Engine::PhysicsWorld& physics = runtime.GetPhysics();
    std::vector<Engine::Transform*> movers;
};

void BM_TriggerStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    // Read after the field is built, so setup is left out. The difference spans the whole loop,
    // including what Move allocates while the timer is paused.
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        field.Move();
        state.ResumeTiming();
        field.physics.Step();
    }
    state.counters["overlaps"] = static_cast<double>(field.physics.OverlapCount());
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TriggerStep)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// 2,000 volumes of which 200 move against 20,000 of which 200 move, in one
// run, interleaved: still volumes and their pairs should cost nothing.
void BM_TriggerScaling(benchmark::State& state) {
    // Each constructor seeds the generator again, but afterwards both fields draw their moves from
    // the one shared sequence.
    Field small(2000, 200);
    Field large(20000, 200);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        small.Move();
        large.Move();
        auto t0 = Clock::now();
        small.physics.Step();
        // This reading ends the small step and starts the large one.
        auto t1 = Clock::now();
        large.physics.Step();
        auto t2 = Clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_2000"] = std::chrono::duration<double, std::micro>(smallTime).count() / n;
    state.counters["us_20000"] = std::chrono::duration<double, std::micro>(largeTime).count() / n;
    state.counters["overlaps_2000"] = static_cast<double>(small.physics.OverlapCount());
    state.counters["overlaps_20000"] = static_cast<double>(large.physics.OverlapCount());
    // Near 1, the cost follows the 200 movers that both fields have; near 10, it follows the total
    // number of volumes.
    state.counters["ratio"] = static_cast<double>(largeTime.count()) / smallTime.count();
}
// The library's printed time covers both moves and both steps together; the counters separate
// them.
BENCHMARK(BM_TriggerScaling)->Unit(benchmark::kMicrosecond);

// Ten huts' minions crowding at their doors, every hoover's reach walking
// each step among bushes 3.2 m apart, twice in one run: with the layers the
// game gives them (a reach reacts to bushes only) and, as the baseline,
// with none (every reach looks at every other in its cells).
struct Crowd {
    explicit Crowd(bool layers) {
        Engine::Clock::Reset();
        Engine::Random::Seed(5);
        for (int i = 0; i < 40; ++i) {
            auto* bush = Engine::SceneObject::Create("bush");
            // Eight bushes to a row, five rows. Bush 11 is in column 3 of row 1, at x = 9.6 and z
            // = 3.2; the integer division picks the row.
            bush->GetTransform()->SetPosition({3.2f * (i % 8), 0, 3.2f * (i / 8)});
            auto* body = bush->AddComponent<Engine::SphereVolume>();
            body->radius = 1.0f;
            if (layers) {
                // The layers name each other in both directions, and neither lists itself, so no
                // reach asks for other reaches.
                body->layer = "Bush";
                body->reactsTo = {"Hoover"};
            }
        }
        for (int i = 0; i < 300; ++i) {
            const int door = i / 30;
            auto* minion = Engine::SceneObject::Create("hoover");
            // Thirty minions to a door, doors 2.4 apart. Minion 65 belongs to door 2 and starts
            // within 1 of x = 4.8, with z between -3 and -1, just short of the first row of bushes
            // at z = 0.
            minion->GetTransform()->SetPosition(
                {2.4f * static_cast<float>(door) + Engine::Random::Between(-1.0f, 1.0f), 0,
                 Engine::Random::Between(-1.0f, 1.0f) - 2.0f});
            auto* reach = minion->AddComponent<Engine::SphereVolume>();
            reach->trigger = true;
            reach->radius = 0.9f;
            if (layers) {
                reach->layer = "Hoover";
                reach->reactsTo = {"Bush"};
            }
            movers.push_back(minion->GetTransform());
        }
        physics.Step();
    }
    void Move() {
        for (auto* t : movers) {
            // The x steps cancel out over time, but z only grows, by 0.01 a step on average. The
            // crowd therefore wades through the bushes, and the averages depend on how many steps
            // are run.
            t->SetPosition(t->Position() + Engine::Vector3(Engine::Random::Between(-0.05f, 0.05f),
                                                           0,
                                                           Engine::Random::Between(0.0f, 0.02f)));
        }
    }
    Engine::Runtime runtime;
    Engine::PhysicsWorld& physics = runtime.GetPhysics();
    std::vector<Engine::Transform*> movers;
};

void BM_TriggerCrowd(benchmark::State& state) {
    // The flag does not change how many random numbers are drawn, so both crowds start from
    // identical positions.
    Crowd plain(false);
    Crowd layered(true);
    using Clock = std::chrono::steady_clock;
    Clock::duration plainTime{}, layeredTime{};
    // ShapeTests is read as a running total; starting from here leaves out the constructor's step.
    const uint64_t plainTests = plain.physics.ShapeTests();
    const uint64_t layeredTests = layered.physics.ShapeTests();
    for (auto _ : state) {
        plain.Move();
        layered.Move();
        auto t0 = Clock::now();
        plain.physics.Step();
        auto t1 = Clock::now();
        layered.physics.Step();
        auto t2 = Clock::now();
        plainTime += t1 - t0;
        layeredTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_plain"] = std::chrono::duration<double, std::micro>(plainTime).count() / n;
    state.counters["us_layers"] =
        std::chrono::duration<double, std::micro>(layeredTime).count() / n;
    state.counters["tests_plain"] =
        static_cast<double>(plain.physics.ShapeTests() - plainTests) / n;
    state.counters["tests_layers"] =
        static_cast<double>(layered.physics.ShapeTests() - layeredTests) / n;
    state.counters["cell"] = layered.physics.CellSize();
    // Below 1, the layers make the step cheaper.
    state.counters["ratio"] = static_cast<double>(layeredTime.count()) / plainTime.count();
}
BENCHMARK(BM_TriggerCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace
