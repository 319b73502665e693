// A new player's tutorial on the game's own island, headless, through the
// pointer only: the stick, the buttons it points at, the pads and doors the
// character walks into.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/serialization/Json.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/components/TutorialComponent.h"
#include "framework/snippets/Tutorial.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/tutorial/UiHide.h"
#include "tests/support/GameFixture.h"

namespace {

using Tessel::Core::Snippets::Tutorial::TutorialController;
using Zembrin::Bramblewick::Tutorial::UiHide::UiHideController;
using Zembrin::Bramblewick::Tutorial::UiHide::UiHideState;

class TutorialTest : public Testing::GameFixture {
protected:
    void Start() {
        Engine::Screen::Reset();
        Reboot();
        ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
        Frame();
    }
    Engine::Scene* Main() { return world()->FindScene("Main"); }
    TutorialController& Controller() {
        return *Main()->Find("Tutorial")->GetComponent<TutorialController>();
    }
    UiHideController& Interface() {
        return *Main()->Find("Tutorial")->GetComponent<UiHideController>();
    }
};

TEST_F(TutorialTest, ANewPlayerBeginsAtTheFirstStepWithTheInterfaceHidden) {
    Start();
    EXPECT_EQ(Controller().CurrentStepIndex(), 0);
    EXPECT_EQ(Interface().State.Value(), UiHideState::JoystickView);
    Frames(60);
    EXPECT_FALSE(Main()->Find("HUD/Safe Area/Upgrades")->IsActiveInTree());
    EXPECT_TRUE(Main()->Find("HUD/Safe Area/Hint")->IsActiveInTree());
    ExpectNoErrors();
}

}  // namespace
