/*
 * Times the physics step over a field of boxes, spheres and capsules, a few of which are nudged
 * before each step. One benchmark measures single fields through the library's timing; the other
 * steps a small and a large field in turn, with equal density and equally many movers, and
 * compares them by its own clock.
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
        // Every how many volumes one moves: 20000 / 200 gives 100, so indices 0, 100, 200 and so
        // on. It is a divisor below, so moving must not exceed n.
        const int every = moving > 0 ? n / moving : 10;
        Engine::Clock::Reset();
        Engine::Random::Seed(3);
        // 2000 volumes get a side of 60, 20000 one of about 190: ten times the area for ten times
        // the volumes.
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
            c->trigger = i % 5 == 0;
            // With the sizes used here the stride is 10 or 100, a multiple of 5, so every mover is
            // also a trigger.
            if (i % every == 0) {
                movers.push_back(node->GetTransform());
            }
        }
        // The first step, which meets all the volumes as new, is spent here and not in the
        // measured loop.
        physics.Step();
    }
    // A random walk of up to 0.2 per axis, not held to the field's bounds.
    void Move() {
        for (auto* t : movers) {
            t->SetPosition(t->Position() + Vector3(Engine::Random::Between(-0.2f, 0.2f), 0,
                                                   Engine::Random::Between(-0.2f, 0.2f)));
        }
    }
    using Vector3 = Engine::Vector3;
    // Must stay above world and physics, which are references into it and are bound in declaration
    // order.
    Engine::Runtime runtime;
    Engine::World& world = runtime.GetWorld();
    Engine::PhysicsWorld& physics = runtime.GetPhysics();
    std::vector<Engine::Transform*> movers;
};

void BM_TriggerStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    // Counted across the whole loop, so allocations made by Move during the pauses are included.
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
    Field small(2000, 200);
    // Created on top of the small field's runtime and destroyed before it.
    Field large(20000, 200);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        // Both moves come before the first clock reading, so neither sum includes them.
        small.Move();
        large.Move();
        auto t0 = Clock::now();
        small.physics.Step();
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
    // The large field has 18000 more still volumes and no more movers, so a ratio near 1 means
    // they cost nothing.
    state.counters["ratio"] = static_cast<double>(largeTime.count()) / smallTime.count();
}
BENCHMARK(BM_TriggerScaling)->Unit(benchmark::kMicrosecond);

}  // namespace
