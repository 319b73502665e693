// The demo island as the game runs it, headless: walkers cross it on the
// navigation mesh, bushes notice them, and the bridge opens with a key.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Random.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"
#include "game/GameTypes.h"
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

TEST_F(DemoIslandTest, WalkersCrossTheIslandAndTheBarrierOpensWithB) {
    Engine::Random::Seed(1);  // the walkers choose their way the same every run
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

    Engine::SceneObject* walkers = scene->Find("Walkers");
    ASSERT_NE(walkers, nullptr);
    std::vector<Engine::Vector3> starts;
    for (const auto& w : walkers->Children()) {
        starts.push_back(w->GetTransform()->Position());
    }
    Frames(180, 1.0f / 30.0f);
    int moved = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto p = walkers->Children()[i]->GetTransform()->Position();
        moved += glm::length(p - starts[i]) > 1.0f;
        EXPECT_LT(p.z, 17.0f) << "crossed the closed bridge";
    }
    EXPECT_GE(moved, 3);

    // A walker put next to a bush makes its berries tremble.
    Engine::SceneObject* bush = scene->Find("Island/Bushes/Bush (1)");
    Engine::Transform* berry = bush->Find("Berries/Berry 1")->GetTransform();
    const Engine::Vector3 rest = berry->LocalPosition();
    auto* walker = walkers->Children()[0]->GetComponent<Engine::NavMeshAgent>();
    walker->stopped = true;
    walker->Move(bush->GetTransform()->Position() - walker->GetTransform()->Position());
    Frames(6, 1.0f / 30.0f);
    EXPECT_GT(glm::length(berry->LocalPosition() - rest), 1e-4f);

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
