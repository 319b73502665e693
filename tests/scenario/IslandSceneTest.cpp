// The island as the game runs it, headless: three areas whose bushes the
// island knows, the bridges between them shut until the home's level opens
// them, and paths the navigation mesh covers to every bush.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/Island.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Engine::Vector3;
using Zembrin::Bramblewick::Harvesting::BerryState;
using Zembrin::Bramblewick::Harvesting::BushController;
using Zembrin::Bramblewick::Island::IslandController;

// Clones the main scene into a headless world and checks its rows of bushes, the signs and
// barriers of its bridges, and the paths between them. Load has to come first in a test, because
// the helpers look everything up through the scene pointer it sets. The bridge test raises the
// home's level on the profile's user, lets the navigation obstacles settle, then reads the result
// twice over: from the barrier objects and from path searches. The constructor and destructor keep
// the application's data in a scratch folder that lasts as long as one test.
class IslandSceneTest : public Testing::EngineFixture {
protected:
    // The comma expression registers the game's types first and yields only the folder, so
    // registration is done before the asset database is constructed.
    IslandSceneTest()
        : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        folder = Testing::ScratchFolder("island-scene");
        // Clears what a run that never reached the destructor may have left behind.
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
    }
    ~IslandSceneTest() override {
        // Members of this class are destroyed before those of the base, so without this reset the
        // runtime would outlive the asset database. It also ends before its data folder is
        // deleted.
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
    void Load() {
        scene = assets.Load<Engine::SceneAsset>("scenes/Main.json")->Clone(*world(), true);
        Frame();
    }
    // Reaches the home through the profile's current user and not through the scene, so a level
    // set here has to travel to the bridges as it does in play.
    Zembrin::Bramblewick::Content::Buildings::HomeBuilding& Home() {
        using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;
        return *assets
                    .Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json")
                    ->Current->GetComponent<BuildingsComponent>()
                    ->Home();
    }
    // One entry per child, in child order; the first test compares that order with the island's
    // own list.
    std::vector<BushController*> Row(const char* area) {
        std::vector<BushController*> bushes;
        for (const auto& child : scene->Find(std::string("Island/Bushes/") + area)->Children()) {
            bushes.push_back(child->GetComponent<BushController>());
        }
        return bushes;
    }
    // Every bush of the row can be walked to from where the character starts.
    bool Reachable(const char* area) {
        std::vector<Vector3> corners;
        // The corners are only what FindPath asks for and are not looked at. A row without bushes
        // passes here and in Unreachable alike.
        for (BushController* bush : Row(area)) {
            if (!runtime->GetNavigation().FindPath(kStart, bush->GetTransform()->Position(),
                                                   corners)) {
                return false;
            }
        }
        return true;
    }
    // Stricter than the negation of Reachable: if one bush of three can be walked to, both return
    // false.
    bool Unreachable(const char* area) {
        std::vector<Vector3> corners;
        for (BushController* bush : Row(area)) {
            if (runtime->GetNavigation().FindPath(kStart, bush->GetTransform()->Position(),
                                                  corners)) {
                return false;
            }
        }
        return true;
    }
    // Gives up after 20 frames without failing; obstacles still pending then show up in the path
    // checks that follow.
    void SettleObstacles() {
        for (int i = 0; i < 20 && runtime->GetNavigation().ObstaclesPending(); ++i) {
            Frame();
        }
    }
    bool Shut(const char* bridge) {
        // Looks at the barrier's own active flag only, so the tests check apart from it whether
        // the way is really open.
        return scene->Find(std::string("Island/Bridges/") + bridge + "/Deck/Barrier")->IsActive();
    }

    static constexpr Vector3 kStart{0, 0.2f, -1.5f};
    Engine::AssetDatabase assets;
    std::filesystem::path folder;
    Engine::Scene* scene = nullptr;
};

TEST_F(IslandSceneTest, TheIslandKnowsEveryBushAndTheAreasBehindTheBridgesAreRicher) {
    Load();
    ASSERT_TRUE(runtime->GetNavigation().HasMesh());
    const auto* surface = scene->Find("Island")->GetComponent<Engine::NavigationSurface>();
    EXPECT_TRUE(surface->LoadedFromBake());
    EXPECT_EQ(surface->TilesMade(), 0);  // every obstacle at the start carved in by the bake
    const auto& known = scene->Find("Island")->GetComponent<IslandController>()->bushControllers;
    const auto home = Row("Home"), grove = Row("Grove"), point = Row("Point"), glade = Row("Glade");
    // Has to stop the test on a mismatch, since the loop below uses the indices of one list in the
    // other.
    ASSERT_EQ(known.size(), home.size() + grove.size() + point.size() + glade.size());
    EXPECT_GT(grove.size(), point.size());
    EXPECT_GT(glade.size(), point.size());
    std::vector<BushController*> inOrder;
    for (const auto* row : {&home, &grove, &point, &glade}) {
        inOrder.insert(inOrder.end(), row->begin(), row->end());
    }
    for (size_t i = 0; i < known.size(); ++i) {
        BushController* bush = known[i].Get();
        ASSERT_NE(bush, nullptr);
        EXPECT_EQ(bush, inOrder[i]);
        EXPECT_GT(bush->healPoint, 0);
        EXPECT_GT(bush->BerryCount(), 0u);
        EXPECT_EQ(bush->Berry(0)->berryState, BerryState::CanPicked);
    }
    // Richer behind each bridge: more juice in each bush.
    auto juice = [](BushController* b) { return b->juicyValue * b->BerryCount(); };
    // The first bush stands for its row, with its juice taken as the value of a berry times the
    // number of berries. The three comparisons chain into home < grove < point < glade.
    EXPECT_GT(juice(grove[0]), juice(home[0]));
    EXPECT_GT(juice(point[0]), juice(grove[0]));
    EXPECT_GT(juice(glade[0]), juice(point[0]));
}

TEST_F(IslandSceneTest, TheBridgesOpenAsTheHomeReachesTheirLevels) {
    Load();
    // A barrier not yet cut into the mesh would leave its bridge walkable and fail the checks for
    // unreachable rows.
    SettleObstacles();
    EXPECT_EQ(scene->Find("Island/Bridges/North Bridge/Sign/Text")
                  ->GetComponent<Engine::Text>()
                  ->GetText(),
              "HOME LVL: 1");
    EXPECT_EQ(scene->Find("Island/Bridges/East Bridge/Sign/Text")
                  ->GetComponent<Engine::Text>()
                  ->GetText(),
              "HOME LVL: 3");
    EXPECT_EQ(scene->Find("Island/Bridges/Glade Bridge/Sign/Text")
                  ->GetComponent<Engine::Text>()
                  ->GetText(),
              "HOME LVL: 6");
    EXPECT_TRUE(Shut("North Bridge"));
    EXPECT_TRUE(Shut("East Bridge"));
    EXPECT_TRUE(Shut("Glade Bridge"));
    // Shows that the start lies on the mesh, so the failed searches below are down to the bridges.
    EXPECT_TRUE(Reachable("Home"));
    EXPECT_TRUE(Unreachable("Grove"));
    EXPECT_TRUE(Unreachable("Point"));
    EXPECT_TRUE(Unreachable("Glade"));

    Home().SetLevel(1);
    SettleObstacles();
    EXPECT_FALSE(Shut("North Bridge"));
    EXPECT_TRUE(Reachable("Grove"));
    EXPECT_TRUE(Unreachable("Point"));

    // Goes from 1 straight to 3, the number on the east sign; level 2 is not tried.
    Home().SetLevel(3);
    SettleObstacles();
    EXPECT_FALSE(Shut("East Bridge"));
    EXPECT_TRUE(Reachable("Point"));
    EXPECT_TRUE(Unreachable("Glade"));  // behind the point, and shut

    Home().SetLevel(6);
    SettleObstacles();
    EXPECT_FALSE(Shut("Glade Bridge"));
    EXPECT_TRUE(Reachable("Glade"));
}

}  // namespace
