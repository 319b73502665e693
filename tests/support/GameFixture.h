#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/StartupControllers.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchFolder.h"

namespace Testing {

// The whole game as main runs it, headless and frame by frame, with a data
// folder of its own (ctest runs tests side by side).
class GameFixture : public EngineFixture {
protected:
    using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
    using Names = std::vector<std::string>;

    GameFixture() {
        // A device in English: the game starts in English unless a test
        // says otherwise.
        ::setenv("LC_ALL", "en_GB.UTF-8", 1);
        ::unsetenv("LANGUAGE");
        Zembrin::Bramblewick::RegisterGameTypes();
        folder = ScratchFolder("game");
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
        Engine::Application::ClearFailure();
        Manager::Reset();
    }
    ~GameFixture() override {
        Shutdown();
        Manager::Reset();
        Engine::Application::ClearFailure();
        std::filesystem::remove_all(folder);
    }

    // Starts the game as main does: the first scene, added and active.
    void Boot(const std::string& assetsDir = BRAMBLEWICK_ASSETS_DIR) {
        assets = std::make_unique<Engine::AssetDatabase>(assetsDir);
        if (tutorialDone && !Zembrin::Tessel::StateSaver::MainLocalStateExists()) {
            SaveFreshProfileWithTheTutorialDone();
        }
        Zembrin::Bramblewick::Scenes::OpenFirstScene();
    }
    // The game closes: every scene goes, with its destroy hooks.
    void Shutdown() {
        if (!runtime) {
            return;
        }
        runtime.reset();
        Manager::Reset();
        assets.reset();
    }
    void Reboot() {
        Shutdown();
        runtime = std::make_unique<Engine::Runtime>();
        Boot();
    }

    Names WorldScenes() {
        Names names;
        for (auto* s : world()->Scenes()) {
            names.push_back(s->Name());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Frames until the world holds exactly `want`; false if it never does.
    bool RunUntil(const Names& want, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (WorldScenes() == want) {
                return true;
            }
            Frame();
        }
        return WorldScenes() == want;
    }
    std::shared_ptr<Zembrin::Tessel::Backbone::Users::User> Player() {
        return assets
            ->Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json")
            ->Current;
    }

    Engine::Vector3 CharacterAt() {
        return world()->FindScene("Main")->Find("Character")->GetTransform()->Position();
    }
    // The finger on the stick, turned every frame towards `target` on the
    // ground, until `arrived` holds; lifted after.
    template <class Done>
    bool WalkTo(Engine::Vector3 target, Done arrived, int maxFrames = 900) {
        const Engine::Vector2 size = Engine::Screen::Size();
        const Engine::Vector2 centre(size.x * 0.5f, size.y * 0.4f);
        Engine::PointerRouter::Press(centre);
        Frame();
        bool done = false;
        for (int i = 0; i < maxFrames && !done; ++i) {
            const Engine::Vector3 to = target - CharacterAt();
            const float length = std::hypot(to.x, to.z);
            const Engine::Vector2 way =
                length > 1e-3f ? Engine::Vector2(to.x, to.z) / length : Engine::Vector2(0.0f);
            // Up the screen is north (+z) on the island.
            Engine::PointerRouter::Move(centre + way * (0.15f * size.x));
            Frame();
            done = arrived();
        }
        Engine::PointerRouter::Release(centre);
        Frame();
        return done;
    }
    void ExpectNoErrors() {
        for (const auto& e : log.Entries()) {
            EXPECT_LT(e.level, Engine::LogLevel::Error) << e.text;
        }
    }

    // A new player who has been through the tutorial: what a scenario of
    // the island after it starts from (set before the first boot).
    void SaveFreshProfileWithTheTutorialDone() {
        using namespace Zembrin::Tessel::Backbone::Users;
        auto* carrier = assets->Load<UserCarrier>("profile/UserCarrier.json");
        auto user = carrier->DefaultUserCreator()->Create<User>();
        user->GetComponent<Components::Specific::Tutorial::TutorialComponent>()->MarkAsFinished();
        ASSERT_TRUE(Zembrin::Tessel::StateSaver::SaveMainLocalState(user->GetState()));
    }

    std::unique_ptr<Engine::AssetDatabase> assets;
    std::filesystem::path folder;
    bool tutorialDone = false;
};

}  // namespace Testing
