// The game's start as main runs it, headless and frame by frame: the initial
// scene hands over to the loader, the loader to the island, and the profile
// scene stays loaded underneath with the player's progress in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/GameTypes.h"
#include "game/startup/FailureScreen.h"
#include "tests/support/GameFixture.h"

namespace {

using Names = std::vector<std::string>;

class StartupTest : public Testing::GameFixture {};

TEST_F(StartupTest, InitialHandsOverToTheLoaderThenTheIslandWithTheProfileBeneath) {
    Boot();
    ASSERT_TRUE(RunUntil({"Loader", "Profile"}, 20)) << "the initial scene is still there";
    EXPECT_EQ(world()->DefaultScene()->Name(), "Loader");
    EXPECT_EQ(Manager::RememberedInitialScene(), "Initial");  // remembered, though gone

    // The loader holds the screen for its delay, its icon swinging meanwhile.
    Engine::Transform* icon = world()->DefaultScene()->Find("Loading Screen/Icon")->GetTransform();
    const auto restRotation = icon->LocalRotation();
    Frames(70);  // 1.17 s of the loader's 1.2 s
    EXPECT_EQ(WorldScenes(), (Names{"Loader", "Profile"}));
    EXPECT_NE(icon->LocalRotation(), restRotation);

    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 30));
    EXPECT_EQ(world()->DefaultScene()->Name(), "Main");
    EXPECT_TRUE(runtime->GetNavigation().HasMesh());
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Message, "the main scene is running"));
    ExpectNoErrors();
}

TEST_F(StartupTest, ProgressSavedOnPauseIsThereAtTheNextStart) {
    using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
    using Zembrin::Tessel::Economics::Currency;
    using Zembrin::Tessel::Economics::Transaction;
    using Zembrin::Tessel::Economics::TransactionKind;
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    auto* juice = assets->Load<Currency>("economy/Juice.json");
    Player()->GetComponent<EconomicComponent>()->Process(
        Transaction(TransactionKind::Deposit, juice, 321));
    runtime->SetPaused(true);  // the phone goes to the background
    ASSERT_TRUE(std::filesystem::exists(folder / "main.save"));

    Reboot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    juice = assets->Load<Currency>("economy/Juice.json");
    EXPECT_EQ((*Player()->GetComponent<EconomicComponent>())[*juice], 321u);
    // The HUD shows what was saved.
    auto* shown = world()->DefaultScene()->Find("HUD/Safe Area/Currencies/Juice/Amount");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetComponent<Engine::Text>()->GetText(), "321");
    ExpectNoErrors();
}

// Start-up that stops at any step says why: the application is told (the
// headless game then exits non-zero with it, a window shows it) instead of
// a loading screen that never ends.
struct StopCase {
    const char* name;
    const char* file;     // in a copy of the game's assets
    const char* replace;  // this text in it
    const char* with;     // by this one
    const char* reason;   // part of what the player is told
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupStops : public Testing::GameFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StartupStops, TellsWhyInsteadOfLoadingForEver) {
    const auto copy = folder / "assets";
    std::filesystem::copy(BRAMBLEWICK_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    const std::string path = (copy / GetParam().file).string();
    std::string text = Engine::ReadAllText(path);
    const size_t at = text.find(GetParam().replace);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(GetParam().replace).size(), GetParam().with);
    Engine::WriteAllTextAtomic(path, text);

    Boot(copy.string());
    for (int i = 0; i < 200 && !Engine::Application::Failure(); ++i) {
        Frame();
    }
    ASSERT_TRUE(Engine::Application::Failure());
    const std::string reason = *Engine::Application::Failure();
    EXPECT_EQ(reason.rfind("Start-up stopped: ", 0), 0u) << reason;
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, reason));

    // What a window shows in place of the loading screen.
    Zembrin::Bramblewick::Scenes::ShowStartupFailure(reason);
    Frame();
    EXPECT_EQ(WorldScenes(), (Names{"Start-up failure"}));
    auto* shown = world()->DefaultScene()->Find("Screen/Message");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetComponent<Engine::Text>()->GetText().find(reason), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupStops,
    ::testing::Values(
        StopCase{"NoLoaderResource", "scenes/Initial.json", "scenes/resources/Loader.json",
                 "scenes/resources/Gone.json", "scenes/resources/Gone.json"},
        StopCase{"BrokenLoaderScene", "scenes/Loader.json", "\"_loadDelay\": 1200",
                 "\"_loadDelay\": \"soon\"",
                 "scenes/Loader.json: objects[0].components[0].fields._loadDelay: expected a "
                 "number"},
        StopCase{"BrokenMainScene", "scenes/Main.json", "\"tileSize\": 48", "\"tileSize\": 0",
                 "scenes/Main.json: objects[3].components[0].fields.tileSize: 0 is outside 8 to "
                 "255 cells"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
