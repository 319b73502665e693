#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "bench/GameSession.h"
#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/sdl/SdlDisplay.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/buildings/BuildingViews.h"
#include "game/minions/Minions.h"
#include "game/startup/LiveTuning.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Clock = Bench::ThreadClock;

// Walkers under way, every pool and buffer at its size.
const int kWarmUp = Bench::Count(300);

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
BENCHMARK(BM_MainSceneSteadyFrames)->Iterations(Bench::Count(1000))->Unit(benchmark::kMicrosecond);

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
    ->Iterations(Bench::Count(1000))
    ->Unit(benchmark::kMicrosecond);

// The same with live tuning on, watching every file the game has read on
// disk: against the plain frames above, the watch's share of a frame.
void BM_MainSceneSteadyFramesWatchingAssets(benchmark::State& state) {
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR);
    Zembrin::Bramblewick::Scenes::LiveTuning tuning(game.Assets());
    Engine::Connection stepping =
        game.Runtime().FrameBegun().Add(Engine::Delegate<>::Kept([&] { tuning.Step(1.0 / 60.0); }));
    TimeSteadyFrames(state, game);
    state.counters["files"] = static_cast<double>(tuning.Watch().WatchedFiles());
}
BENCHMARK(BM_MainSceneSteadyFramesWatchingAssets)
    ->Iterations(Bench::Count(1000))
    ->Unit(benchmark::kMicrosecond);

// A window without vsync, or null with the benchmark skipped when there is
// no display.
std::unique_ptr<Engine::SdlDisplay> OpenWindow(benchmark::State& state) {
    Engine::DisplaySettings settings;
    settings.vsync = false;
    std::string whyNot;
    auto display = Engine::SdlDisplay::Open(settings, whyNot);
    if (!display) {
        state.SkipWithError(("no window: " + whyNot).c_str());
        for (auto _ : state) {
        }
    }
    return display;
}

// The same in a window (run it on a display, or under xvfb-run).
void BM_MainSceneSteadyFramesWindowed(benchmark::State& state) {
    auto display = OpenWindow(state);
    if (!display) {
        return;
    }
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR, display.get());
    TimeSteadyFrames(state, game);
}
BENCHMARK(BM_MainSceneSteadyFramesWindowed)
    ->Iterations(Bench::Count(1000))
    ->Unit(benchmark::kMicrosecond);

struct FrameFigures {
    double us = 0.0;
    double allocs = 0.0;
};

// The frames measured, apart, so that callgrind can count each run of them
// alone (--toggle-collect='*MeasuredFrames*' --dump-after='*MeasuredFrames*').
__attribute__((noinline)) void MeasuredFrames(Bench::GameSession& game, int frames) {
    for (int i = 0; i < frames; ++i) {
        game.Frame();
    }
}

FrameFigures SteadyFrames(Bench::GameSession& game, int frames) {
    for (int i = 0; i < kWarmUp; ++i) {
        game.Frame();
    }
    const uint64_t before = Bench::AllocationCount();
    const auto t0 = Clock::now();
    MeasuredFrames(game, frames);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return {us / frames, static_cast<double>(Bench::AllocationCount() - before) / frames};
}

// A town's headless frame (every building high, past the tutorial, its
// minions at work) on the island, on one with ten times the ground and
// nature, and on one with ten of every building (300 minions), in one run,
// with the ratios to the first.
void BM_TownFrameAtScale(benchmark::State& state) {
    using Profile = Bench::GameSession::Profile;
    const std::string island = Bench::TenfoldIsland();
    const std::string buildings = Bench::TenfoldBuildings();
    const int frames = Bench::Count(600);
    FrameFigures one, tenIsland, tenBuildings;
    double minions = 0.0;
    for (auto _ : state) {
        {
            Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR, nullptr, Profile::Town);
            one = SteadyFrames(game, frames);
        }
        {
            Bench::GameSession game(island, nullptr, Profile::Town);
            tenIsland = SteadyFrames(game, frames);
        }
        {
            Bench::GameSession game(buildings, nullptr, Profile::Town);
            tenBuildings = SteadyFrames(game, frames);
            minions = static_cast<double>(
                game.Count<Zembrin::Bramblewick::Harvesting::Minion::MinionController>());
        }
    }
    state.counters["us_1x"] = one.us;
    state.counters["us_10x_island"] = tenIsland.us;
    state.counters["us_10x_buildings"] = tenBuildings.us;
    state.counters["ratio_island"] = tenIsland.us / one.us;
    state.counters["ratio_buildings"] = tenBuildings.us / one.us;
    state.counters["minions_10x_buildings"] = minions;
    state.counters["allocs_per_frame_1x"] = one.allocs;
    state.counters["allocs_per_frame_10x_island"] = tenIsland.allocs;
    state.counters["allocs_per_frame_10x_buildings"] = tenBuildings.allocs;
    if (minions < 300.0 && !Bench::Brief()) {
        state.SkipWithError("the ten huts made fewer than 300 minions");
    }
}
BENCHMARK(BM_TownFrameAtScale)->Iterations(1)->Unit(benchmark::kMillisecond);

// How the walkers in view look with ten huts, frame by frame: pairs of
// walkers within half their radii (one through the other), within their
// radii (touching) and the closest any pair came (in radii); walkers moving
// more in a frame than half again their speed allows (a jump), and how much
// a walker's velocity changes from one frame to the next, on average and at
// most (a stutter shows there). Counted outside the frames' work.
void BM_TenHutsWalkersInView(benchmark::State& state) {
    Bench::GameSession game(Bench::TenfoldBuildings(), nullptr, Bench::GameSession::Profile::Town);
    std::vector<Engine::NavigationAgent*> agents;
    for (Engine::SceneObject* root : game.Runtime().GetWorld().FindScene("Main")->Roots()) {
        for (auto* a : root->FindAllInTree<Engine::NavigationAgent>(true)) {
            agents.push_back(a);
        }
    }
    for (int i = 0; i < kWarmUp; ++i) {
        game.Frame();
    }
    constexpr float kDelta = 1.0f / 60.0f, kView = 20.0f;
    std::vector<Engine::Vector3> last, lastVelocity(agents.size(), Engine::Vector3(0.0f));
    double through = 0, touching = 0, jumps = 0, inView = 0, frames = 0, change = 0;
    float closest = 1e9f, mostChange = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < Bench::Count(1800); ++i) {
            last.clear();
            for (auto* a : agents) {
                last.push_back(a->GetTransform()->Position());
            }
            game.Frame();
            const Engine::Camera* camera = Engine::Camera::Current();
            const Engine::Vector3 eye = camera->GetTransform()->Position();
            const Engine::Vector3 forward = camera->GetTransform()->Forward();
            const Engine::Vector3 focus = eye + forward * (-eye.y / forward.y);
            const auto seen = [&](const Engine::Vector3& p) {
                return glm::length(Engine::Vector2(p.x - focus.x, p.z - focus.z)) < kView;
            };
            for (size_t j = 0; j < agents.size(); ++j) {
                const Engine::Vector3 p = agents[j]->GetTransform()->Position();
                const Engine::Vector3 velocity = (p - last[j]) / kDelta;
                const float changed = glm::length(velocity - lastVelocity[j]);
                lastVelocity[j] = velocity;
                if (!agents[j]->IsOnMesh() || !seen(p)) {
                    continue;
                }
                inView += 1;
                jumps += glm::length(p - last[j]) > 1.5f * agents[j]->speed * kDelta + 1e-3f;
                change += changed;
                mostChange = std::max(mostChange, changed);
                for (size_t k = j + 1; k < agents.size(); ++k) {
                    const Engine::Vector3 q = agents[k]->GetTransform()->Position();
                    if (!agents[k]->IsOnMesh() || !seen(q)) {
                        continue;
                    }
                    const float apart = glm::length(Engine::Vector2(p.x - q.x, p.z - q.z));
                    const float reach = agents[j]->radius + agents[k]->radius;
                    through += apart < 0.5f * reach;
                    touching += apart < reach;
                    closest = std::min(closest, apart / reach);
                }
            }
            frames += 1;
        }
    }
    state.counters["walkers_in_view"] = inView / frames;
    state.counters["pairs_through_per_frame"] = through / frames;
    state.counters["pairs_touching_per_frame"] = touching / frames;
    state.counters["closest_in_radii"] = closest;
    state.counters["jumps_per_frame"] = jumps / frames;
    state.counters["velocity_change_mean"] = change / inView;
    state.counters["velocity_change_most"] = mostChange;
}
BENCHMARK(BM_TenHutsWalkersInView)->Iterations(1)->Unit(benchmark::kMillisecond);

// The draw calls of the town in a window, from the start (run it on a
// display, or under xvfb-run).
void BM_TownDrawCalls(benchmark::State& state) {
    auto display = OpenWindow(state);
    if (!display) {
        return;
    }
    Bench::GameSession game(BRAMBLEWICK_ASSETS_DIR, display.get(),
                            Bench::GameSession::Profile::Town);
    for (int i = 0; i < kWarmUp; ++i) {
        game.Frame();
    }
    for (auto _ : state) {
        game.Frame();
    }
    const Engine::RenderStats stats = display->LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["objects"] = stats.instances;
}
BENCHMARK(BM_TownDrawCalls)->Iterations(Bench::Count(100))->Unit(benchmark::kMicrosecond);

// How long the island's surface takes to make its mesh from its bake: the
// main scene copied into a runtime of its own, the mesh made before its
// first frame (once the trees sway, their geometry is not the bake's).
// `made` is how many tiles it made rather than took finished.
double BakeLoadMs(const std::string& assets, int& made) {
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
    made = surface->TilesMade();
    return ok ? ms : -1.0;
}

struct StartFigures {
    double startMs = 0.0;
    double quitMs = 0.0;  // the world's teardown with the rest of the game
};

// One start to the main scene's first frame, headless (the loader's wait of
// 1.2 s of game time included, as fast frames), and the quit after it. Apart,
// so that callgrind can count it alone (--toggle-collect='*StartAndQuit*').
__attribute__((noinline)) StartFigures StartAndQuit(const std::string& assets) {
    StartFigures figures;
    std::optional<Bench::GameSession> game;
    game.emplace(assets);
    figures.startMs = game->StartupMs();
    const auto t0 = Clock::now();
    game.reset();
    figures.quitMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return figures;
}

// Start-up and quit on both islands in one run, the best of five each, with
// the ratios; and the mesh made from its bake alone.
void BM_StartUpTenfold(benchmark::State& state) {
    const std::string tenfold = Bench::TenfoldIsland();
    StartFigures one{1e30, 1e30}, ten{1e30, 1e30};
    double bakeOne = 1e30, bakeTen = 1e30;
    int madeOne = 0, madeTen = 0;
    const auto best = [](StartFigures& into, const StartFigures& run) {
        into.startMs = std::min(into.startMs, run.startMs);
        into.quitMs = std::min(into.quitMs, run.quitMs);
    };
    for (auto _ : state) {
        for (int i = 0; i < Bench::Count(5, 1); ++i) {
            best(one, StartAndQuit(BRAMBLEWICK_ASSETS_DIR));
            best(ten, StartAndQuit(tenfold));
            bakeOne = std::min(bakeOne, BakeLoadMs(BRAMBLEWICK_ASSETS_DIR, madeOne));
            bakeTen = std::min(bakeTen, BakeLoadMs(tenfold, madeTen));
        }
    }
    state.counters["ms_1x"] = one.startMs;
    state.counters["ms_10x"] = ten.startMs;
    state.counters["ratio"] = ten.startMs / one.startMs;
    state.counters["quit_ms_1x"] = one.quitMs;
    state.counters["quit_ms_10x"] = ten.quitMs;
    state.counters["bake_load_ms_1x"] = bakeOne;
    state.counters["bake_load_ms_10x"] = bakeTen;
    // Tiles a start made from their layers: none when the bake is current.
    state.counters["tiles_made_1x"] = madeOne;
    state.counters["tiles_made_10x"] = madeTen;
}
BENCHMARK(BM_StartUpTenfold)->Iterations(1)->Unit(benchmark::kMillisecond);

// One start and quit on the island (1) or the ten-times one (10), for
// callgrind: --benchmark_filter='BM_StartUp/10$'.
void BM_StartUp(benchmark::State& state) {
    const std::string assets =
        state.range(0) == 10 ? Bench::TenfoldIsland() : BRAMBLEWICK_ASSETS_DIR;
    StartFigures figures;
    for (auto _ : state) {
        figures = StartAndQuit(assets);
    }
    state.counters["start_ms"] = figures.startMs;
    state.counters["quit_ms"] = figures.quitMs;
}
BENCHMARK(BM_StartUp)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
