/*
 * Times Navigation::Step at a fixed 1/60 s while agents keep walking between random points. Both
 * benchmarks build their scene in the same order: a Runtime first, then the surface and ground,
 * then the agents, with StartPending after each stage and destinations given last. An agent with
 * less than 0.5 left to go gets a new destination outside the timed part, so the crowd never
 * settles. The first benchmark uses the library's own timer, while the second sums steady_clock
 * readings and reports them as counters.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/Brief.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/runtime/Runtime.h"

namespace {

// 50 agents on a 40 x 40 island with a few walls, each walking to a new
// random point whenever it arrives.
void BM_FiftyAgentsPerFrame(benchmark::State& state) {
    // Declared before the runtime, so it is destroyed after it and still captures whatever the
    // runtime logs while closing down.
    Engine::ScopedLogCapture quiet;
    Engine::Clock::Reset();
    // The library may call this function several times with growing iteration counts; the fixed
    // seed gives each call the same start.
    Engine::Random::Seed(11);
    Engine::Runtime runtime;
    Engine::World& world = runtime.GetWorld();
    Engine::Navigation& navigation = runtime.GetNavigation();
    auto* island = Engine::SceneObject::Create("Island");
    auto* surface = island->AddComponent<Engine::NavigationSurface>();
    auto box = [&](Engine::Vector3 at, Engine::Vector3 scale, bool obstacle) {
        auto* node = Engine::SceneObject::Create("Box", island->GetTransform());
        node->GetTransform()->SetLocalPosition(at);
        node->GetTransform()->SetLocalScale(scale);
        node->AddComponent<Engine::MeshVisual>();
        if (obstacle) {
            node->AddComponent<Engine::NavigationObstacle>();
        }
    };
    box({0, -0.1f, 0}, {40, 0.2f, 40}, false);
    for (int i = 0; i < 6; ++i) {
        // Walls stand at x = -15, -9, -3, 3, 9 and 15, each 10 long in z. Even ones cover z from
        // -10 to 0 and odd ones from 0 to 10, so a straight walk along x meets walls on either
        // side of the middle.
        box({-15.0f + i * 6.0f, 1, (i % 2) ? 5.0f : -5.0f}, {1, 2, 10}, true);
    }
    world.StartPending();
    std::vector<Engine::NavigationAgent*> agents;
    // The ground reaches 20 from the centre, so 18 keeps starts and targets 2 away from its edge.
    auto random = [] {
        return Engine::Vector3(Engine::Random::Between(-18.0f, 18.0f), 0,
                               Engine::Random::Between(-18.0f, 18.0f));
    };
    for (int i = 0; i < 50; ++i) {
        auto* node = Engine::SceneObject::Create("Agent");
        node->GetTransform()->SetPosition(random());
        agents.push_back(node->AddComponent<Engine::NavigationAgent>());
    }
    world.StartPending();
    for (auto* a : agents) {
        a->SetDestination(random());
    }
    (void)surface;
    for (auto _ : state) {
        navigation.Step(1.0f / 60.0f);
        // Keeps the time spent inside SetDestination out of the result.
        state.PauseTiming();
        for (auto* a : agents) {
            if (a->DistanceLeft() < 0.5f) {
                a->SetDestination(random());
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftyAgentsPerFrame)->Unit(benchmark::kMicrosecond);

// A crowd of walkers on open ground the size of an island with ten times
// the content, the camera over its middle as the game's follows the
// character; each walks to a new random point whenever it arrives.
struct Crowd {
    explicit Crowd(int count) {
        Engine::Clock::Reset();
        Engine::Random::Seed(5);
        auto* island = Engine::SceneObject::Create("Island");
        auto* surface = island->AddComponent<Engine::NavigationSurface>();
        // At 0.25 a cell, the 92-wide ground is 368 cells along each side.
        surface->cellSize = 0.25f;
        surface->tileSize = 48;
        auto* ground = Engine::SceneObject::Create("Ground", island->GetTransform());
        ground->GetTransform()->SetLocalPosition({0, -0.1f, 0});
        ground->GetTransform()->SetLocalScale({92, 0.2f, 92});
        ground->AddComponent<Engine::MeshVisual>();
        auto* camera = Engine::SceneObject::Create("Camera");
        camera->GetTransform()->SetPosition({0, 24, -17});
        // From a height of 24, a ray 55 degrees down travels 24 / tan 55, about 16.8, before it
        // meets the ground. Starting at z = -17, that is close to the origin.
        camera->GetTransform()->SetLocalAngles({55, 0, 0});
        camera->AddComponent<Engine::Camera>();
        runtime.GetWorld().StartPending();
        for (int i = 0; i < count; ++i) {
            auto* node = Engine::SceneObject::Create("Walker");
            node->GetTransform()->SetPosition(Random());
            auto* agent = node->AddComponent<Engine::NavigationAgent>();
            agent->speed = 2.2f;
            agent->radius = 0.35f;
            agent->height = 1.0f;
            agents.push_back(agent);
        }
        runtime.GetWorld().StartPending();
        for (auto* a : agents) {
            a->SetDestination(Random());
        }
    }
    static Engine::Vector3 Random() {
        return Engine::Vector3(Engine::Random::Between(-40.0f, 40.0f), 0,
                               Engine::Random::Between(-40.0f, 40.0f));
    }
    // Frames of walking; the time spent in the crowd's step.
    std::chrono::steady_clock::duration Walk(int frames) {
        std::chrono::steady_clock::duration spent{};
        for (int f = 0; f < frames; ++f) {
            // The two clock readings enclose the step alone; handing out destinations comes after
            // them.
            const auto t0 = std::chrono::steady_clock::now();
            runtime.GetNavigation().Step(1.0f / 60.0f);
            spent += std::chrono::steady_clock::now() - t0;
            for (auto* a : agents) {
                if (a->DistanceLeft() < 0.5f) {
                    a->SetDestination(Random());
                }
            }
        }
        return spent;
    }
    // The constructor body creates scene objects, which relies on these members being initialised
    // already. This one stays before the runtime so that it outlives it.
    Engine::ScopedLogCapture quiet;
    Engine::Runtime runtime;
    std::vector<Engine::NavigationAgent*> agents;
};

// 20 walkers against 200, in one run (one crowd at a time, taking turns).
const int kWalked = Bench::Count(240);
void BM_CrowdScaling(benchmark::State& state) {
    std::chrono::steady_clock::duration small{}, large{};
    for (auto _ : state) {
        {
            // The inner block destroys this crowd and its runtime before the larger one is built.
            // Each constructor resets the clock and the seed, so a crowd starts the same in every
            // iteration.
            Crowd crowd(20);
            crowd.Walk(Bench::Count(60));  // under way
            small += crowd.Walk(kWalked);
        }
        {
            Crowd crowd(200);
            crowd.Walk(Bench::Count(60));
            large += crowd.Walk(kWalked);
        }
    }
    // Both sizes walk kWalked measured frames per iteration, so one divisor serves both: 3
    // iterations of 240 frames make 720.
    const double frames = static_cast<double>(state.iterations()) * kWalked;
    state.counters["us_20"] = std::chrono::duration<double, std::micro>(small).count() / frames;
    state.counters["us_200"] = std::chrono::duration<double, std::micro>(large).count() / frames;
    // Ten times the walkers at a ratio of 10 is growth in proportion; a higher ratio means each
    // walker costs more in the larger crowd.
    state.counters["ratio"] = static_cast<double>(large.count()) / small.count();
}
// The time the library prints includes building the worlds and the warm-up walks, so the cost of a
// step is read from the counters.
BENCHMARK(BM_CrowdScaling)->Iterations(Bench::Count(3, 1))->Unit(benchmark::kMillisecond);

}  // namespace
