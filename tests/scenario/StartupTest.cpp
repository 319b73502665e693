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
#include "engine/platform/Paths.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "framework/scenes/AssetScenesManager.h"
#include "framework/snippets/Tutorial.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/FailureScreen.h"
#include "game/startup/SaveNotice.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SaveFiles.h"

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

// A save the game cannot read whole is told on screen, with where its copy
// went, before the tutorial starts; the tutorial starts once the player
// closes the popup. A good save tells nothing.
TEST_F(StartupTest, ADamagedSaveIsToldOnScreenBeforeTheTutorial) {
    using Zembrin::Bramblewick::Startup::DamagedSaveNotice;
    using Zembrin::Bramblewick::Startup::DamagedSavePopup;
    using TutorialController = ::Tessel::Core::Snippets::Tutorial::TutorialController;
    // A save holding only the buildings' record, and that one broken; one
    // whose tutorial names a step the tutorial does not have.
    std::string inPart, unknownStep;
    {
        Engine::AssetDatabase game(BRAMBLEWICK_ASSETS_DIR);
        inPart =
            Testing::SaveOf(game.Load("profile/UserCreator.json")->Guid(),
                            Testing::EntryOf(game.Load("profile/components/Buildings.json")->Guid(),
                                             R"({"HomeState":7})"));
        unknownStep = Testing::SaveOf(
            game.Load("profile/UserCreator.json")->Guid(),
            Testing::EntryOf(
                game.Load("profile/components/Tutorial.json")->Guid(),
                R"({"isFinished":false,"isStarted":true,"lastStepId":{"_guid":"x"}})"));
    }
    struct Case {
        const char* name;
        std::string save;  // empty: a good one
        bool inPageStorage = false;
        bool copyFails = false;
        const char* told = nullptr;  // in the message; null: no popup
    };
    const Case cases[] = {
        {"a good save", "", false, false, nullptr},
        {"an unreadable save", "garbage", false, false, "starts fresh"},
        {"a save read in part", inPart, false, false, "Part of your saved game"},
        {"a tutorial step of none", unknownStep, false, false, "Part of your saved game"},
        {"in the browser", "garbage", true, false, "this browser's storage"},
        {"a copy that cannot be made", "garbage", false, true, "could not be copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shutdown();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string save = (folder / "main.save").string();
        if (c.save.empty()) {
            runtime = std::make_unique<Engine::Runtime>();
            tutorialDone = true;
            Boot();  // writes a good save, then starts from it
            tutorialDone = false;
        } else {
            Engine::WriteAllTextAtomic(save, c.save);
            if (c.copyFails) {
                std::filesystem::create_directories(save + ".unreadable.tmp");
            }
            runtime = std::make_unique<Engine::Runtime>();
            Boot();
        }
        Engine::Application::SetDataInPageStorage(c.inPageStorage);
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frames(30);  // the popup fades in
        Engine::Scene* main = world()->DefaultScene();
        auto* notice = main->Find("Save Notice")->GetComponent<DamagedSaveNotice>();
        auto* tutorial = main->Find("Tutorial")->GetComponent<TutorialController>();
        DamagedSavePopup* popup = notice->Popup();
        if (!c.told) {
            EXPECT_EQ(popup, nullptr);
            EXPECT_FALSE(std::filesystem::exists(save + ".unreadable"));
            ExpectNoErrors();
            continue;
        }
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->IsShown());
        const auto shown = [&](const char* path) -> const Engine::Text& {
            return *popup->Owner()->Find(path)->GetComponent<Engine::Text>();
        };
        EXPECT_NE(shown("Card/Message").GetText().find(c.told), std::string::npos)
            << shown("Card/Message").GetText();
        // A desktop player is shown where the copy is, whole.
        const bool named = !c.inPageStorage && !c.copyFails;
        EXPECT_EQ(popup->Owner()->Find("Card/Copy Place")->IsActive(), named);
        if (named) {
            std::string place = shown("Card/Copy Place").GetText();
            std::erase(place, '\n');
            EXPECT_EQ(place, Engine::PathForPeople(save + ".unreadable"));
            EXPECT_EQ(Engine::ReadAllText(save + ".unreadable"), c.save);
        } else if (c.copyFails) {
            EXPECT_EQ(Engine::ReadAllText(save), c.save);  // not written over
        }
        // The tutorial waits for the popup, then starts.
        EXPECT_FALSE(tutorial->IsRunning());
        EXPECT_EQ(tutorial->CurrentStepIndex(), -1);
        const Engine::Vector2 close = popup->Owner()
                                          ->Find("Card/Close")
                                          ->GetComponent<Engine::UiRect>()
                                          ->ScreenRect()
                                          .Center();
        Engine::PointerRouter::Press(close);
        Engine::PointerRouter::Release(close);
        Frames(30);
        EXPECT_EQ(notice->Popup(), nullptr);
        EXPECT_TRUE(tutorial->IsRunning());
        EXPECT_GE(tutorial->CurrentStepIndex(), 0);
    }
    Engine::Application::SetDataInPageStorage(false);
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
