// The island as the game runs it, headless: its bushes bear their berries,
// and the bridge opens with a key.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "game/GameTypes.h"
#include "game/harvesting/Bushes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchFolder.h"

namespace {

class DemoIslandTest : public Testing::EngineFixture {
protected:
    DemoIslandTest() : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        folder = Testing::ScratchFolder("demo-island");
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
    }
    ~DemoIslandTest() override {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }

    Engine::AssetDatabase assets;
    std::filesystem::path folder;
};

TEST_F(DemoIslandTest, BushesBearTheirBerriesAndTheBarrierOpensWithB) {
    using Zembrin::Bramblewick::Harvesting::BerryState;
    using Zembrin::Bramblewick::Harvesting::BushController;
    auto* demo = assets.Load<Engine::SceneAsset>("scenes/Main.json");
    Engine::Scene* scene = demo->Clone(*world(), true);
    Frame();
    ASSERT_TRUE(runtime->GetNavigation().HasMesh());
    // The island's mesh is its bake, loaded; the barrier carves it below.
    EXPECT_TRUE(scene->Find("Island")->GetComponent<Engine::NavigationSurface>()->LoadedFromBake());
    const Engine::Vector3 island(0, 0.2f, 0);
    const Engine::Vector3 islet(3, 0.2f, 23);
    std::vector<Engine::Vector3> corners;
    EXPECT_FALSE(runtime->GetNavigation().FindPath(island, islet, corners));  // the barrier is down

    // Real bushes where walkers once went by: every one of them with its
    // berries ready to be picked.
    EXPECT_EQ(scene->Find("Walkers"), nullptr);
    Engine::SceneObject* bushes = scene->Find("Island/Bushes");
    ASSERT_EQ(bushes->Children().size(), 14u);
    for (const auto& child : bushes->Children()) {
        SCOPED_TRACE(child->Name());
        auto* bush = child->GetComponent<BushController>();
        ASSERT_NE(bush, nullptr);
        ASSERT_EQ(bush->BerryCount(), 5u);
        EXPECT_GT(bush->healPoint, 0);
        for (size_t i = 0; i < bush->BerryCount(); ++i) {
            EXPECT_EQ(bush->Berry(i)->berryState, BerryState::CanPicked);
        }
    }

    Engine::Input::PressKey("B");
    Frame();
    EXPECT_FALSE(scene->Find("Island/Bridge/Barrier")->IsActive());
    for (int i = 0; i < 10 && runtime->GetNavigation().ObstaclesPending(); ++i) {
        Frame();
    }
    EXPECT_TRUE(runtime->GetNavigation().FindPath(island, islet, corners));
    Frame();
    EXPECT_FALSE(scene->Find("Island/Bridge/Barrier")->IsActive());  // one press, one switch
}

}  // namespace
