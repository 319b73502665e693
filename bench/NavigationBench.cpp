#include <benchmark/benchmark.h>

#include <vector>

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
    Engine::ScopedLogCapture quiet;
    Engine::Clock::Reset();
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
        box({-15.0f + i * 6.0f, 1, (i % 2) ? 5.0f : -5.0f}, {1, 2, 10}, true);
    }
    world.StartPending();
    std::vector<Engine::NavMeshAgent*> agents;
    auto random = [] {
        return Engine::Vector3(Engine::Random::Between(-18.0f, 18.0f), 0,
                               Engine::Random::Between(-18.0f, 18.0f));
    };
    for (int i = 0; i < 50; ++i) {
        auto* node = Engine::SceneObject::Create("Agent");
        node->GetTransform()->SetPosition(random());
        agents.push_back(node->AddComponent<Engine::NavMeshAgent>());
    }
    world.StartPending();
    for (auto* a : agents) {
        a->SetDestination(random());
    }
    (void)surface;
    for (auto _ : state) {
        navigation.Step(1.0f / 60.0f);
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

}  // namespace
