/*
 * Measures one step of the tweener with 2,000 tweens running, and the heap allocations each step
 * makes. Five tweens are started on each of 400 objects, one untimed step gets them going, and
 * only then is the allocation count read and the timed loop entered.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/Tween.h"
#include "tests/support/AllocationCounter.h"

namespace {

// 2,000 endless tweens of mixed kinds on 400 objects, one frame at a time.
void BM_Update2000Tweens(benchmark::State& state) {
    Engine::Clock::Reset();
    Engine::Runtime runtime;
    Engine::Tweener& tweens = runtime.GetTweener();
    // Full size from the start: the tweens below keep raw pointers into it, so it must not grow
    // while they run.
    std::vector<float> values(400, 0.0f);
    namespace T = Engine::Tweens;
    for (int i = 0; i < 400; ++i) {
        auto* t = Engine::SceneObject::Create("t")->GetTransform();
        float* v = &values[static_cast<size_t>(i)];
        T::Move(t, {1, 0, 0}, 1.0f).Repeat(-1, Engine::RepeatMode::PingPong);
        T::Scale(t, 2.0f, 0.7f).Repeat(-1, Engine::RepeatMode::PingPong);
        T::LocalRotate(t, {0, 90, 0}, 1.3f).Repeat(-1);
        T::ShakePosition(t, 1.0f, 0.1f, 10, 90, false, false).Repeat(-1);
        T::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.9f).Repeat(-1);
    }
    tweens.Step(1.0f / 60.0f);  // every tween has begun
    // Read after the first step, so what starting the tweens allocates is not charged to the
    // frames.
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        tweens.Step(1.0f / 60.0f);
    }
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Update2000Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace
