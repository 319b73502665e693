#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "framework/backbone/Users.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RegisterBackboneTestTypes.h"
#include "tests/support/ScratchFolder.h"

namespace Testing {

using Zembrin::Tessel::Backbone::Users::User;
using Zembrin::Tessel::Backbone::Users::UserCarrier;

// The small profile of tests/data/profile, a data folder of the test's own
// and a world to run the profile manager in.
class ProfileFixture : public EngineFixture {
protected:
    explicit ProfileFixture(const std::string& folder = "profile")
        : database(
              (RegisterBackboneTestTypes(), std::string(BRAMBLEWICK_TEST_DATA) + "/" + folder)) {
        dataDir = ScratchFolder("profile");
        std::filesystem::remove_all(dataDir);
        Engine::Application::SetDataFolder(dataDir.string());
    }
    ~ProfileFixture() override { std::filesystem::remove_all(dataDir); }

    std::string SavePath() const { return (dataDir / "main.save").string(); }
    std::string SaveText() const { return Engine::ReadAllText(SavePath()); }
    void WriteSave(const std::string& text) const { Engine::WriteAllTextAtomic(SavePath(), text); }

    UserCarrier& Carrier() { return *database.Load<UserCarrier>("Carrier.json"); }
    std::shared_ptr<User> Current() { return Carrier().Current; }

    // A run of the game: the profile scene loads (the manager resets and
    // loads), and later goes (the manager saves).
    Engine::Scene* StartGame() {
        auto* scene = database.Load<Engine::SceneAsset>("ProfileScene.json");
        return scene->Clone(*world(), true);
    }
    void StopGame(Engine::Scene* scene) { world()->DestroyScene(scene); }

    Engine::AssetDatabase database;
    std::filesystem::path dataDir;
};

}  // namespace Testing
