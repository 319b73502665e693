// The core loop as a new player meets it, headless and through the real
// input: a finger walks the character up to a bush, the hoover fills the
// container until it is full, and the next start finds it all again.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/economics/Economics.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Hoover.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Harvesting::BerryState;
using Zembrin::Bramblewick::Harvesting::BushController;
using Zembrin::Bramblewick::Harvesting::HooverController;
using Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerComponent;

class HarvestTest : public Testing::GameFixture {
protected:
    HarvestTest() { tutorialDone = true; }  // the island after the tutorial
    HarvesterContainerComponent& Container() {
        return *Player()->GetComponent<HarvesterContainerComponent>();
    }
    uint32_t JuiceBalance() {
        using Zembrin::Tessel::Backbone::Users::Components::EconomicComponent;
        return (*Player()->GetComponent<EconomicComponent>())
            [*assets->Load<Zembrin::Tessel::Economics::Currency>("economy/Juice.json")];
    }
    std::string Shown(const char* path) {
        return world()->DefaultScene()->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    HooverController& Hoover() {
        return *world()
                    ->DefaultScene()
                    ->Find("Character/Model/Hoover")
                    ->GetComponent<HooverController>();
    }
    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    }
};

TEST_F(HarvestTest, AFirstContainerFillsAtABushStopsAndIsThereAfterARestart) {
    Start();
    EXPECT_EQ(Container().AmountValue(), 0u);
    EXPECT_EQ(Container().CapacityValue(), 60u);
    EXPECT_EQ(Shown("HUD/Safe Area/Container/Capacity"), "60");

    // Left, a touch down: past the buildings' ground to the bush west of
    // where the character starts.
    const Engine::Vector2 size = Engine::Screen::Size();
    const Engine::Vector2 centre(size.x * 0.5f, size.y * 0.4f);
    Engine::PointerRouter::Press(centre);
    Frame();
    Engine::PointerRouter::Move(centre + Engine::Vector2(-0.2f * size.x, -0.02f * size.y));
    Frames(160);
    Engine::PointerRouter::Release(centre);
    Frame();
    ASSERT_EQ(Hoover().BushesInRangeCount(), 1u);
    BushController* bush = Hoover().BushInRange(0);

    const float began = Engine::Time::SinceStart();
    for (int frame = 0; frame < 120 * 60 && Container().AmountValue() < 60; ++frame) {
        Frame();
        ASSERT_EQ(JuiceBalance(), Container().AmountValue());
    }
    ASSERT_EQ(Container().AmountValue(), 60u);
    const float took = Engine::Time::SinceStart() - began;
    EXPECT_GT(took, 45.0f) << "the first container fills in about a minute";
    EXPECT_LT(took, 80.0f) << "the first container fills in about a minute";

    // Full: the hoover lets go and takes nothing more, however long it stands.
    Frames(5 * 60);
    EXPECT_EQ(Container().AmountValue(), 60u);
    EXPECT_EQ(JuiceBalance(), 60u);
    EXPECT_EQ(Hoover().BushesInRangeCount(), 0u);
    EXPECT_FALSE(bush->IsPickingBerry());
    for (size_t i = 0; i < bush->BerryCount(); ++i) {
        EXPECT_NE(bush->Berry(i)->berryState, BerryState::Piking);
        EXPECT_NE(bush->Berry(i)->berryState, BerryState::FollowCharacter);
    }
    EXPECT_EQ(Shown("HUD/Safe Area/Container/Amount"), "60");
    EXPECT_EQ(Shown("HUD/Safe Area/Currencies/Juice/Amount"), "60");
    EXPECT_TRUE(world()->DefaultScene()->Find("HUD/Safe Area/Container/Full")->IsActiveInTree());

    Start();  // the game closes (and saves) and starts again
    EXPECT_EQ(Container().AmountValue(), 60u);
    EXPECT_EQ(JuiceBalance(), 60u);
    Frame();
    EXPECT_EQ(Shown("HUD/Safe Area/Container/Amount"), "60");
    EXPECT_EQ(Shown("HUD/Safe Area/Currencies/Juice/Amount"), "60");
    ExpectNoErrors();
}

}  // namespace
