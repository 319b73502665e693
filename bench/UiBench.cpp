/*
 * Measures two per-frame costs of the interface: routing a tap through many overlapping elements,
 * and rebuilding the geometry of a HUD that does not change. Each benchmark resets the screen,
 * creates a runtime and then builds its canvas, so that nothing of the setup is timed. Besides the
 * time, counters report what the work produced, which shows whether the measured path really ran.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ReferenceHud.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiVisual.h"
#include "tests/support/AllocationCounter.h"

namespace {

// A tap (down and up, so two hit tests and a tap) through 500 interface
// elements: 50 panels of 9 buttons each with a label, under one canvas.
void BM_TapThrough500Elements(benchmark::State& state) {
    Engine::Screen::Reset();
    Engine::Runtime runtime;
    Engine::PointerRouter& events = runtime.GetPointers();
    auto* canvas = Engine::SceneObject::Create("HUD");
    canvas->AddComponent<Engine::Canvas>();
    int clicks = 0;
    // All 450 buttons share this delegate, so the count rises whichever of them is hit.
    auto count = Engine::Delegate<>::Kept([&] { ++clicks; });
    for (int p = 0; p < 50; ++p) {
        auto* panel = Engine::SceneObject::Create("Panel", canvas->GetTransform());
        panel->AddComponent<Engine::UiRect>()->layout = {
            // Panels are 600 wide but only 20 apart, so the ten in a row lie almost on top of each
            // other; rows are 300 apart.
            Engine::Vector2(0), Engine::Vector2(0), Engine::Vector2(0),
            Engine::Vector2(20.0f * static_cast<float>(p % 10),
                            300.0f * static_cast<float>(p / 10)),
            Engine::Vector2(600, 300)};
        panel->AddComponent<Engine::UiVisual>();
        for (int b = 0; b < 9; ++b) {
            auto* button = Engine::SceneObject::Create("Button", panel->GetTransform());
            button->AddComponent<Engine::UiRect>()->layout = {
                Engine::Vector2(0), Engine::Vector2(0), Engine::Vector2(0),
                Engine::Vector2(60.0f * static_cast<float>(b), 10), Engine::Vector2(50, 50)};
            // Only the even buttons, five in each panel, take the pointer.
            button->AddComponent<Engine::UiVisual>()->takesPointer = b % 2 == 0;
            button->AddComponent<Engine::Button>()->Clicked() += count;
        }
    }
    // In layout units, the last panel starts at (180, 1200) and its first button covers x from 180
    // to 230 and y from 1210 to 1260. That button is even, so it takes the pointer. All ten panels
    // of the row lie under this point.
    const Engine::Vector2 at(185, 1215);  // a button of the last panel row
    for (auto _ : state) {
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        // Press and release are both waiting by now, so one dispatch handles the whole tap.
        events.Dispatch();
    }
    // A total over all iterations; zero would mean that the taps hit no button.
    state.counters["clicks"] = static_cast<double>(clicks);
}
BENCHMARK(BM_TapThrough500Elements)->Unit(benchmark::kMicrosecond);

// A frame's layout and batching of the 50-element reference HUD.
void BM_HudLayoutAndBatching50Elements(benchmark::State& state) {
    Engine::Screen::Reset();
    Engine::Runtime runtime;
    const int elements = Bench::MakeReferenceHud();
    Engine::UiBatcher batcher;
    batcher.Build();  // the first frame lays the texts out and sizes the buffers
    // Taken after the first build, so the counter shows what a repeated build of an unchanged HUD
    // allocates.
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        batcher.Build();
        benchmark::DoNotOptimize(batcher.Mesh().Vertices().data());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["elements"] = elements;
    // The scene stays the same between builds, so the last build's sizes stand for each of them.
    state.counters["draw_lists"] = static_cast<double>(batcher.Lists().size());
    state.counters["vertices"] = static_cast<double>(batcher.Mesh().Size());
    state.counters["allocs_per_frame"] =
        static_cast<double>(Bench::AllocationCount() - before) / frames;
}
BENCHMARK(BM_HudLayoutAndBatching50Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
