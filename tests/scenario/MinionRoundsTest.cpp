// Minions at work on the island as the game runs it, headless: a profile
// with a minion hut of level 1 plays three minutes, its minion harvests and
// carries its juice home, and the balance grows by exactly what it unloads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/buildings/Buildings.h"
#include "game/buildings/MinionBuildingView.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/minions/Minions.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Buildings::MinionBuildingView;
using Zembrin::Bramblewick::Users::Buildings::BuildingsComponent;

class MinionRoundsTest : public Testing::GameFixture {
protected:
    void Start() {
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    }
    uint32_t JuiceBalance() {
        using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
        return (*Player()->GetComponent<EconomicComponent>())
            [*assets->Load<Zembrin::Tessel::Economics::Currency>("economy/Juice.json")];
    }
    MinionBuildingView& Hut() {
        return *world()
                    ->DefaultScene()
                    ->Find("Buildings/Minion Hut")
                    ->GetComponent<MinionBuildingView>();
    }
};

TEST_F(MinionRoundsTest, AHutOfLevelOneHarvestsAndEveryUnloadedDropReachesTheBalance) {
    // A profile whose hut is built: bought once, kept in the save.
    Start();
    Player()->GetComponent<BuildingsComponent>()->MinionBuildings().at(0)->SetLevel(1);
    Start();
    ASSERT_EQ(Player()->GetComponent<BuildingsComponent>()->MinionBuildings().at(0)->Level(), 1u);
    MinionBuildingView& hut = Hut();
    ASSERT_EQ(hut.MinionCount(), 1u);
    auto& minion = *hut.Minion(0);
    auto& backpack = *minion.Backpack();

    const uint32_t start = JuiceBalance();
    uint32_t carried = 0, unloaded = 0, harvested = 0;
    std::vector<uint32_t> unloads;
    for (int frame = 0; frame < 3 * 60 * 60; ++frame) {
        Frame();
        const uint32_t now = backpack.CurrentJuice();
        if (now < carried) {
            ASSERT_EQ(now, 0u) << "a backpack only ever empties all at once";
            unloads.push_back(carried);
            unloaded += carried;
        } else {
            harvested += now - carried;
        }
        carried = now;
        ASSERT_EQ(JuiceBalance(), start + unloaded) << "at frame " << frame;
    }
    // Several rounds, each a full backpack, none of it in the container.
    ASSERT_GE(unloads.size(), 2u);
    for (uint32_t load : unloads) {
        EXPECT_EQ(load, hut.maxCapacity);
    }
    EXPECT_EQ(harvested, unloaded + carried);
    using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;
    EXPECT_EQ(Player()->GetComponent<HarvesterContainerComponent>()->AmountValue(), 0u);
    ExpectNoErrors();
}

}  // namespace
