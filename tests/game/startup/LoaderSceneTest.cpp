// The loader scene's controller asks the scene manager for the main scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/platform/Application.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
using Zembrin::Tessel::AssetTools::Scenes::Providers::SceneResource;
using Names = std::vector<std::string>;

// The loader scenes over two scene resources: D, which depends on C, the
// scene of the profile manager (saving into a data folder of the test's own).
class LoaderSceneTest : public Testing::EngineFixture {
protected:
    LoaderSceneTest()
        : assets((Zembrin::Bramblewick::RegisterGameTypes(),
                  std::string(BRAMBLEWICK_TEST_DATA) + "/game")) {
        Manager::Reset();
        Engine::Application::SetDataFolder(folder.string());
    }
    ~LoaderSceneTest() override {
        Manager::Reset();
        runtime.reset();
        std::filesystem::remove_all(folder);
    }

    static Names NamesOf(const std::vector<SceneResource*>& list) {
        Names names;
        for (auto* s : list) {
            names.push_back(s->Name());
        }
        return names;
    }

    std::filesystem::path folder = Testing::ScratchFolder("loader");
    Engine::AssetDatabase assets;
};

}  // namespace

namespace {

// The loader waits its delay in game time before it asks for the main scene;
// with no delay it asks at once, in the frame it wakes.
struct LoaderDelayCase {
    const char* scene;
    int framesBeforeRequest;  // at 60 frames a second
};

class LoaderDelayTest : public LoaderSceneTest,
                        public ::testing::WithParamInterface<LoaderDelayCase> {};

TEST_P(LoaderDelayTest, TheMainSceneIsRequestedOnceTheDelayHasPassed) {
    auto* loader = assets.Load<Engine::SceneAsset>(GetParam().scene);
    loader->Clone(*world(), true);
    for (int frame = 0; frame < GetParam().framesBeforeRequest; ++frame) {
        EXPECT_TRUE(Manager::CoreScenes().empty()) << "requested after " << frame << " frames";
        Frame();
    }
    EXPECT_EQ(NamesOf(Manager::CoreScenes()), (Names{"D"}));
    for (int i = 0; i < 10 && Manager::LoadedCoreScenes().empty(); ++i) {
        Frame();
    }
    EXPECT_EQ(NamesOf(Manager::LoadedScenes()), (Names{"C", "D"}));
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderDelayTest,
                         ::testing::Values(LoaderDelayCase{"Loader0.scene.json", 0},
                                           LoaderDelayCase{"Loader50.scene.json", 3}));

}  // namespace
