// The game's interface with its popups: the HUD of the main scene and the
// settings, upgrades and outfit popups from the game's own assets, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "bench/ReferenceHud.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/objects/Clone.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiBatcher.h"
#include "framework/backbone/Users.h"
#include "framework/snippets/Popups.h"
#include "game/RegisterGameTypes.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Zembrin::Tessel::UI::Popup;
using Zembrin::Tessel::UI::PopupsSpawner;

constexpr float kFrame = 1.0f / 60.0f;

enum class Hud { Game, FiftyElements };

// The popups' canvas of the main scene over a HUD (the game's own with the
// joystick's canvas, or the reference one), on a fresh profile, without the
// island.
struct Interface {
    explicit Interface(Hud hud = Hud::Game)
        : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        Engine::Screen::Reset();
        assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
        const auto* main = assets.Load<Engine::SceneAsset>("scenes/Main.json");
        std::vector<const Engine::SceneObject*> wanted;
        for (const auto& root : main->Roots()) {
            const bool game =
                hud == Hud::Game && (root->Name() == "HUD" || root->Name() == "Controls");
            if (game || root->Name() == "Popups") {
                wanted.push_back(root.get());
            }
        }
        if (hud == Hud::FiftyElements) {
            Bench::MakeReferenceHud(10);
        }
        // Together, so the HUD's references to the popups' canvas hold.
        for (auto& copy : Engine::ObjectCloner::CloneForest(wanted)) {
            Engine::SceneObject* placed =
                Engine::ObjectCloner::Place(std::move(copy), nullptr, nullptr);
            if (placed->Name() == "Popups") {
                spawner = placed->GetComponent<PopupsSpawner>();
            }
        }
        settings = assets.Load<Engine::Template>("templates/SettingsPopup.json");
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Frame(kFrame);
        }
    }
    Popup* Open() { return Open(*settings); }
    Popup* Open(const Engine::Template& popup) {
        auto open = spawner->CreateAndOpenPopup(popup);
        open.Forget();
        return spawner->Popups().back().Get();
    }

    Engine::ScopedLogCapture quiet;
    Engine::Runtime runtime;
    Engine::AssetDatabase assets;
    PopupsSpawner* spawner = nullptr;
    Engine::Template* settings = nullptr;
};

// Opening a popup (its copy made, hidden, then its parts started in the
// next frame), its fade in and a second on screen (75 frames), then its
// close: the call, its fade out up to Closing, and its destruction 0.1 s
// later. The frames between the open and the close allocate nothing.
void PopupOpenAndClose(benchmark::State& state, const char* file) {
    Interface ui;
    const Engine::Template& shown = *ui.assets.Load<Engine::Template>(file);
    ui.Open(shown)->CloseAndDestroySync();  // a first round sizes the pools and lists
    ui.Frames(60);
    uint64_t opening = 0, between = 0, closeCall = 0, fading = 0, destroying = 0;
    uint64_t fadeFrames = 0;
    for (auto _ : state) {
        uint64_t before = Bench::AllocationCount();
        Popup* popup = ui.Open(shown);
        ui.Frames(1);
        opening += Bench::AllocationCount() - before;

        before = Bench::AllocationCount();
        ui.Frames(75);  // 0.25 s of fade, then a second shown
        between += Bench::AllocationCount() - before;

        before = Bench::AllocationCount();
        popup->CloseAndDestroySync();
        closeCall += Bench::AllocationCount() - before;

        // The fade out, up to Closing; then the wait for the destruction.
        before = Bench::AllocationCount();
        while (!ui.spawner->Popups().empty()) {
            ui.Frames(1);
            ++fadeFrames;
        }
        fading += Bench::AllocationCount() - before;
        before = Bench::AllocationCount();
        while (!ui.spawner->IsSceneClear()) {
            ui.Frames(1);
        }
        destroying += Bench::AllocationCount() - before;
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["allocs_opening"] = static_cast<double>(opening) / rounds;
    state.counters["allocs_between"] = static_cast<double>(between) / rounds;
    state.counters["allocs_close_call"] = static_cast<double>(closeCall) / rounds;
    state.counters["allocs_fading_out"] = static_cast<double>(fading) / rounds;
    state.counters["frames_fading_out"] = static_cast<double>(fadeFrames) / rounds;
    state.counters["allocs_destroying"] = static_cast<double>(destroying) / rounds;
}
void BM_SettingsPopupOpenAndClose(benchmark::State& state) {
    PopupOpenAndClose(state, "templates/SettingsPopup.json");
}
BENCHMARK(BM_SettingsPopupOpenAndClose)->Unit(benchmark::kMillisecond);
// Five rows that make their segments, and three outfit blocks.
void BM_UpgradesPopupOpenAndClose(benchmark::State& state) {
    PopupOpenAndClose(state, "templates/UpgradesPopup.json");
}
BENCHMARK(BM_UpgradesPopupOpenAndClose)->Unit(benchmark::kMillisecond);
void BM_OutfitsPopupOpenAndClose(benchmark::State& state) {
    PopupOpenAndClose(state, "templates/OutfitsPopup.json");
}
BENCHMARK(BM_OutfitsPopupOpenAndClose)->Unit(benchmark::kMillisecond);

// A frame's layout and batching of the interface with the settings popup
// open, against the same interface alone measured first in the same run:
// the game's HUD as it is (two balances and the cog), and the engine
// benchmark's reference HUD of fifty elements.
void BM_HudWithOpenPopupLayoutAndBatching(benchmark::State& state) {
    Interface ui(static_cast<Hud>(state.range(0)));
    Engine::UiBatcher batcher;
    auto measure = [&batcher](int rounds) {
        batcher.Build();  // texts laid out and buffers sized first
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            batcher.Build();
            benchmark::DoNotOptimize(batcher.Mesh().Vertices().data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               rounds;
    };
    Engine::SceneObject* popup = ui.Open()->Owner();
    ui.Frames(30);
    // Taken turn about, the best of each: a busy machine slows both alike.
    double alone = 1e9, withPopup = 1e9;
    size_t aloneVertices = 0, aloneLists = 0;
    for (int turn = 0; turn < Bench::Count(10, 1); ++turn) {
        popup->SetActive(false);
        alone = std::min(alone, measure(Bench::Count(2000)));
        aloneVertices = batcher.Mesh().Size();
        aloneLists = batcher.Lists().size();
        popup->SetActive(true);
        withPopup = std::min(withPopup, measure(Bench::Count(2000)));
    }

    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        batcher.Build();
        benchmark::DoNotOptimize(batcher.Mesh().Vertices().data());
    }
    state.counters["hud_alone_us"] = alone * 1e6;
    state.counters["with_popup_us"] = withPopup * 1e6;
    state.counters["ratio"] = withPopup / alone;
    state.counters["vertices_alone"] = static_cast<double>(aloneVertices);
    state.counters["vertices_with_popup"] = static_cast<double>(batcher.Mesh().Size());
    state.counters["draw_lists_alone"] = static_cast<double>(aloneLists);
    state.counters["draw_lists_with_popup"] = static_cast<double>(batcher.Lists().size());
    state.counters["allocs_per_frame"] = static_cast<double>(Bench::AllocationCount() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_HudWithOpenPopupLayoutAndBatching)
    ->Arg(static_cast<int>(Hud::Game))
    ->Arg(static_cast<int>(Hud::FiftyElements))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
