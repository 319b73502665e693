// Bramblewick in the browser: the same game on the page's canvas. The page
// (web/page) mounts the data folder on IndexedDB and reads it back before
// main runs; main sets the game up and hands its frames to the browser's
// animation frames, then returns while the game goes on.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include <fmt/core.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/web/WebAudio.h"
#include "engine/platform/web/WebDisplay.h"
#include "engine/platform/web/WebFiles.h"
#include "engine/platform/web/WebHaptics.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/snippets/Popups.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/FailureScreen.h"
#include "game/startup/StartupControllers.h"

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kDataFolder = "/data";  // mounted on IndexedDB by the page

// Tells the page why the game cannot run; it shows the reason in place of
// the canvas.
// clang-format off
EM_JS(void, ShowFailure, (const char* reason), {
    if (Module.onFailure) Module.onFailure(UTF8ToString(reason));
});
// clang-format on

struct Game {
    std::unique_ptr<Engine::AssetDatabase> assets;
    std::unique_ptr<Engine::WebDisplay> display;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::Connection watching;
    bool failureShown = false;
    std::string balances;

    void WatchStart() {
        if (!Engine::Application::Failure() || failureShown) {
            return;
        }
        failureShown = true;
        Zembrin::Bramblewick::Scenes::ShowStartupFailure(*Engine::Application::Failure());
    }
};

Game* g_game = nullptr;

// Each animation frame lasts as long as the wall clock moved, as on the
// desktop: after the page was hidden or the browser stalled, the game goes
// on rather than leaping.
EM_BOOL Tick(double, void*) {
    Game& game = *g_game;
    try {
        game.runtime->FrameByClock();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The frame stopped: ") + e.what());
        ShowFailure(e.what());
        return EM_FALSE;
    }
    return EM_TRUE;
}

}  // namespace

// For the page and its test: the player's balances as "currency=amount"
// lines, one per currency account of the profile; empty before the profile
// is read from the save.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bramblewick_balances() {
    using namespace Zembrin::Tessel::Backbone::Users;
    static std::string text;
    text.clear();
    if (!g_game) {
        return text.c_str();
    }
    auto* carrier = g_game->assets->Load<UserCarrier>("profile/UserCarrier.json");
    const auto user = carrier && carrier->ProfileRead ? carrier->Current : nullptr;
    const auto economy = user ? user->GetComponent<Components::EconomicComponent>() : nullptr;
    if (!economy) {
        return text.c_str();
    }
    for (const auto& account : economy->Account.Accounts()) {
        const auto* currency = account.GetCurrency();
        text += fmt::format("{}={}\n", currency ? currency->AssetPath() : std::string("?"),
                            account.Amount());
    }
    return text.c_str();
}

// For the page and its test: the names of the popups shown now, one a line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bramblewick_shown_popups() {
    static std::string text;
    text.clear();
    if (!g_game || !g_game->runtime) {
        return text.c_str();
    }
    for (Engine::Scene* scene : g_game->runtime->GetWorld().Scenes()) {
        for (Engine::SceneObject* root : scene->Roots()) {
            for (auto* popup : root->FindAllInTree<Zembrin::Tessel::UI::Popup>()) {
                if (popup->IsShown() && popup->Owner()->IsActiveInTree()) {
                    text += popup->Owner()->Name() + "\n";
                }
            }
        }
    }
    return text.c_str();
}

// For the page and its test: the game's seconds since it started, which
// run slower than the page's when frames are long (each counts at most the
// runtime's longest frame).
extern "C" EMSCRIPTEN_KEEPALIVE double bramblewick_game_seconds() {
    return Engine::Time::SinceStart();
}

// For the page and its test: the frames the canvas has shown.
extern "C" EMSCRIPTEN_KEEPALIVE int bramblewick_frames_shown() {
    return g_game && g_game->display ? g_game->display->FramesShown() : 0;
}

int main() {
    Engine::Application::MillisecondsSinceStart();  // the clock of start-up begins here
    try {
        Engine::WebFiles::Use(kDataFolder);
        Zembrin::Bramblewick::RegisterGameTypes();
        g_game = new Game();  // lives as long as the page
        Game& game = *g_game;
        game.assets = std::make_unique<Engine::AssetDatabase>(kAssets);
        std::string whyNot;
        game.display = Engine::WebDisplay::Open("#canvas", whyNot);
        if (!game.display) {
            ShowFailure(("The game cannot draw here: " + whyNot).c_str());
            return 1;
        }
        Engine::Log::Message(
            fmt::format("The canvas and its renderer are ready {:.0f} ms after start",
                        Engine::Application::MillisecondsSinceStart()));
        Engine::Application::SetHeadless(false);
        Engine::Audio::SetClipRoot(kAssets);
        Engine::Audio::SetBackend(Engine::WebAudio::Open());  // silent when it cannot
        Engine::Haptics::SetBackend(Engine::WebVibration::Open());

        game.runtime = std::make_unique<Engine::Runtime>();
        game.runtime->SetDisplay(game.display.get());
        game.display->Attach(game.runtime.get());
        Engine::Log::Message(fmt::format("Bramblewick starting in the browser, data in {}",
                                         Engine::Application::DataFolder()));
        Zembrin::Bramblewick::Scenes::OpenFirstScene();
        game.watching = game.runtime->FrameBegun().Add(&game, &Game::WatchStart);
        emscripten_request_animation_frame_loop(Tick, nullptr);
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return 1;
    }
    return 0;
}
