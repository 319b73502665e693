#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/GameSession.h"
#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/sdl/SdlDisplay.h"
#include "game/buildings/BuildingViews.h"
#include "game/startup/LiveTuning.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 300;  // walkers under way, every pool and buffer at its size

// Warms the game up, then times its frames and counts their allocations.
void TimeSteadyFrames(benchmark::State& state, Bench::GameSession& game) {
    for (int i = 0; i < kWarmUp; ++i) {
        game.Frame();
    }
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        game.Frame();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(Bench::AllocationCount() - before) /
                                         static_cast<double>(state.iterations());
}

// The main scene for 1,000 steady frames, headless: the allocations of
// each (none is the goal).
void BM_MainSceneSteadyFrames(benchmark::State& state) {
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR);
    TimeSteadyFrames(state, game);
}
BENCHMARK(BM_MainSceneSteadyFrames)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same with the home's popup open: it asks the home every frame whether
// the player can pay, and refreshes its heading and button.
void BM_MainSceneSteadyFramesWithABuildingPopup(benchmark::State& state) {
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR);
    auto* home = game.Runtime().GetWorld().FindScene("Main")->Find("Buildings/Home");
    auto* view =
        home ? home->GetComponent<Zembrin::Bramblewick::Buildings::HomeBuildingView>() : nullptr;
    if (!view) {
        state.SkipWithError("no home on the island");
        for (auto _ : state) {
        }
        return;
    }
    view->ShowPopup();
    TimeSteadyFrames(state, game);
    if (!view->CurrentPopup()) {
        state.SkipWithError("the popup closed");
    }
}
BENCHMARK(BM_MainSceneSteadyFramesWithABuildingPopup)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// The same with live tuning on, watching every file the game has read on
// disk: against the plain frames above, the watch's share of a frame.
void BM_MainSceneSteadyFramesWatchingAssets(benchmark::State& state) {
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR);
    Zembrin::Bramblewick::Scenes::LiveTuning tuning(game.Assets());
    Engine::Connection stepping =
        game.Runtime().FrameBegun.Add(Engine::Delegate<>::Kept([&] { tuning.Step(1.0 / 60.0); }));
    TimeSteadyFrames(state, game);
    state.counters["files"] = static_cast<double>(tuning.Watch().WatchedFiles());
}
BENCHMARK(BM_MainSceneSteadyFramesWatchingAssets)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same in a window (run it on a display, or under xvfb-run).
void BM_MainSceneSteadyFramesWindowed(benchmark::State& state) {
    Engine::DisplaySettings settings;
    settings.vsync = false;
    std::string whyNot;
    auto display = Engine::SdlDisplay::Open(settings, whyNot);
    if (!display) {
        state.SkipWithError(("no window: " + whyNot).c_str());
        for (auto _ : state) {
        }
        return;
    }
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR, display.get());
    TimeSteadyFrames(state, game);
}
BENCHMARK(BM_MainSceneSteadyFramesWindowed)->Iterations(1000)->Unit(benchmark::kMicrosecond);

struct FrameFigures {
    double us = 0.0;
    double allocs = 0.0;
};

FrameFigures SteadyFrames(const std::string& assets, int frames) {
    Bench::GameSession game(assets);
    for (int i = 0; i < kWarmUp; ++i) {
        game.Frame();
    }
    const uint64_t before = Bench::AllocationCount();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return {us / frames, static_cast<double>(Bench::AllocationCount() - before) / frames};
}

// The whole main scene's headless frame on the island and on one with ten
// times the content, in one run, and the ratio of the two.
void BM_MainSceneFrameTenfold(benchmark::State& state) {
    const std::string tenfold = Bench::TenfoldIsland();
    FrameFigures one, ten;
    for (auto _ : state) {
        one = SteadyFrames(BRAMBLEWICK_ASSETS_DIR, 600);
        ten = SteadyFrames(tenfold, 600);
    }
    state.counters["us_1x"] = one.us;
    state.counters["us_10x"] = ten.us;
    state.counters["ratio"] = ten.us / one.us;
    state.counters["allocs_per_frame_1x"] = one.allocs;
    state.counters["allocs_per_frame_10x"] = ten.allocs;
}
BENCHMARK(BM_MainSceneFrameTenfold)->Iterations(1)->Unit(benchmark::kMillisecond);

// How long the island's surface takes to make its mesh from its bake: the
// main scene copied into a runtime of its own, the mesh made before its
// first frame (once the trees sway, their geometry is not the bake's).
double BakeLoadMs(const std::string& assets) {
    Engine::ScopedLogCapture quiet;  // the scene's game parts miss their profile here
    Engine::Clock::Reset();
    Engine::AssetDatabase database(assets);
    Engine::Runtime runtime;
    Engine::Scene* scene =
        database.Load<Engine::SceneAsset>("scenes/Main.json")->Clone(runtime.GetWorld(), true);
    auto* surface = scene->Find("Island")->GetComponent<Engine::NavigationSurface>();
    const auto t0 = Clock::now();
    const bool ok = surface->Build() && surface->LoadedFromBake();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return ok ? ms : -1.0;
}

// Start-up to the main scene's first frame, headless (the loader's wait of
// 1.2 s of game time included, as fast frames), on both islands in one run:
// the best of five each; and the mesh made from its bake alone.
void BM_StartUpTenfold(benchmark::State& state) {
    const std::string tenfold = Bench::TenfoldIsland();
    double one = 1e30, ten = 1e30, bakeOne = 1e30, bakeTen = 1e30;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            one = std::min(one, Bench::GameSession(BRAMBLEWICK_ASSETS_DIR).StartupMs());
            ten = std::min(ten, Bench::GameSession(tenfold).StartupMs());
            bakeOne = std::min(bakeOne, BakeLoadMs(BRAMBLEWICK_ASSETS_DIR));
            bakeTen = std::min(bakeTen, BakeLoadMs(tenfold));
        }
    }
    state.counters["ms_1x"] = one;
    state.counters["ms_10x"] = ten;
    state.counters["bake_load_ms_1x"] = bakeOne;
    state.counters["bake_load_ms_10x"] = bakeTen;
}
BENCHMARK(BM_StartUpTenfold)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
