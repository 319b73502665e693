// The game's tutorial steps one at a time, on the small profile of the
// buildings' tests, with only the parts of the scene each one needs.
#include "game/tutorial/Steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "tests/support/BuildingsFixture.h"
#include "tests/support/SetField.h"

namespace {

using Engine::PointerRouter;
using Engine::SceneObject;
using Engine::Vector2;
using Testing::SetField;
using namespace Zembrin::Bramblewick::Tutorial;
using Hide::BuildingViewsHideState;
using UiHide::UiHideState;

// The constructor leaves the root inactive, so parts can be wired through SetField before Start
// brings them to life together. A test then takes the step through RestoreTutorialState,
// Initialize, Execute and Dispose, or part of that, and reads what the step told the two hide
// controllers.
class StepsTest : public Testing::BuildingsFixture {
protected:
    StepsTest() {
        Engine::Screen::Reset();
        Carrier().Reset();
        root = SceneObject::Create("Root");
        root->SetActive(false);
        hud = Make("HUD");
        hud->AddComponent<Engine::Canvas>();
        Full(hud);
        ui = Make("Interface")->AddComponent<UiHide::UiHideController>();
        // Begins at All, so the None and partial states the tests expect must come from the step
        // and not from the start.
        SetField(*ui, "_initialState", UiHideState::All);
        buildings = Make("Buildings")->AddComponent<Hide::BuildingsViewsHideController>();
    }
    // Takes the steps and controllers down at once, while the base fixture they rely on still
    // stands. The members of the derived fixtures are gone by then.
    ~StepsTest() override { Engine::Object::DestroyNow(root); }

    SceneObject* Make(const char* name, SceneObject* parent = nullptr) {
        return SceneObject::Create(name, (parent ? parent : root)->GetTransform());
    }
    static Engine::UiRect* Full(SceneObject* o) {
        auto* r = o->AddComponent<Engine::UiRect>();
        r->layout = {Vector2(0), Vector2(1), Vector2(0.5f), Vector2(0), Vector2(0)};
        return r;
    }
    // Gives the step the two hide controllers; a test adds the fields that belong to its own kind
    // of step.
    template <class TStep>
    TStep* MakeStep() {
        auto* step = Make("Step")->AddComponent<TStep>();
        SetField(*step, "_uiHideController", Engine::Ref<UiHide::UiHideController>(ui));
        SetField(*step, "_buildingsHideController",
                 Engine::Ref<Hide::BuildingsViewsHideController>(buildings));
        return step;
    }
    void Start() {
        root->SetActive(true);
        Frame();
    }
    // Tests count in frames of 1/60 s. Rounding, not cutting, keeps a product such as 0.3f * 60 at
    // 18 frames even where it falls a hair below the whole number.
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    // Sets the amount outright, where Container().Add builds on what is there. It also takes
    // amounts beyond the 10 a new container holds, which the test with 60, 99 and 101 relies on.
    void Hold(uint32_t amount) {
        Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerState state;
        state.CurrentAmount = amount;
        state.Paste(Container(), nullptr);
    }

    SceneObject* root = nullptr;
    SceneObject* hud = nullptr;
    UiHide::UiHideController* ui = nullptr;
    Hide::BuildingsViewsHideController* buildings = nullptr;
};

// The first touch of the stick ends the wait: the stick reports a drag as
// the finger goes down.
TEST_F(StepsTest, TheMovementHintWaitsForTheFirstTouchOfTheStick) {
    auto* stickObject = Make("Stick", hud);
    Full(stickObject);
    stickObject->AddComponent<Engine::UiVisual>();
    auto* stick = stickObject->AddComponent<Zembrin::Bramblewick::Harvesting::FloatingJoystick>();
    auto* background = Make("Background", stickObject);
    background->AddComponent<Engine::UiRect>()->layout.size = Vector2(200, 200);
    SetField(*stick, "background",
             Engine::Ref<Engine::UiRect>(background->GetComponent<Engine::UiRect>()));
    auto* hintObject = Make("Hint", hud);
    Full(hintObject);
    hintObject->AddComponent<Engine::UiGroup>()->alpha = 0.0f;
    auto* hint = hintObject->AddComponent<Zembrin::Tessel::UI::Panel>();
    SetField(*hint, "_showTime", 0.25f);
    SetField(*hint, "_hideTime", 0.25f);
    auto* step = MakeStep<Steps::MovementTutorialStep>();
    SetField(*step, "_movementTutorialPanel", Engine::Ref<Zembrin::Tessel::UI::Panel>(hint));
    SetField(*step, "_floatingJoystick",
             Engine::Ref<Zembrin::Bramblewick::Harvesting::Joystick>(stick));
    SetField(*step, "_afterHideWaitMiliseconds", 500);
    Start();

    step->RestoreTutorialState();
    EXPECT_EQ(ui->State.Value(), UiHideState::None);
    EXPECT_EQ(buildings->State(), BuildingViewsHideState::None);
    step->Initialize();
    auto run = step->Execute();
    EXPECT_EQ(ui->State.Value(), UiHideState::JoystickView);
    Seconds(1.0f);
    EXPECT_TRUE(hint->IsShown());
    EXPECT_FALSE(run.IsCompleted());
    PointerRouter::Press({300, 300});
    Frame();
    Seconds(0.3f);
    EXPECT_FALSE(hint->IsShown());
    EXPECT_FALSE(run.IsCompleted());  // the pause after the hint goes
    Seconds(0.5f);
    EXPECT_TRUE(run.IsCompleted());
    step->Dispose();
    PointerRouter::Release({300, 300});
    Frame();
}

// The arrow's controller sits on an object of its own, with the pointer on a child. The member
// carrier is that object; the profile is Carrier(), and step and counter are given the same one.
// The target stays at its default unless a test sets it.
class CollectJuiceTest : public StepsTest {
protected:
    CollectJuiceTest() {
        berries = Make("Berries");
        carrier = Make("Arrow Carrier");
        auto* pointer = Make("Arrow", carrier)->AddComponent<NavigationPointer>();
        arrow = carrier->AddComponent<NavigationPointerController>();
        SetField(*arrow, "_pointer", Engine::Ref<NavigationPointer>(pointer));
        counter = Make("Counter")->AddComponent<CollectTargetTextController>();
        SetField(*counter, "_userCarrier", &Carrier());
        step = MakeStep<Steps::CollectJuiceStep>();
        SetField(*step, "_userCarrier", &Carrier());
        SetField(*step, "_berriesPosition",
                 Engine::Ref<Engine::Transform>(berries->GetTransform()));
        SetField(*step, "_navigationPointerController",
                 Engine::Ref<NavigationPointerController>(arrow));
        SetField(*step, "_collectTargetTextController",
                 Engine::Ref<CollectTargetTextController>(counter));
        // 300 ms are 18 frames; the tests wait 0.5 s, 30 frames, before they look at what follows
        // the pause.
        SetField(*step, "_onBerriesMilliseconds", 300);
    }
    SceneObject* berries = nullptr;
    SceneObject* carrier = nullptr;
    NavigationPointerController* arrow = nullptr;
    CollectTargetTextController* counter = nullptr;
    Steps::CollectJuiceStep* step = nullptr;
};

TEST_F(CollectJuiceTest, TheStepEndsWithTheBerryThatReachesTheTarget) {
    Start();
    ASSERT_EQ(step->TargetJuiceAmount(), 100u);  // the default
    step->Initialize();
    EXPECT_TRUE(arrow->ShouldBeVisible());
    EXPECT_EQ(arrow->Target()->Value().Get(), berries->GetTransform());
    auto run = step->Execute();
    EXPECT_EQ(counter->JuiceTarget.Value(), 100u);
    Seconds(0.5f);
    EXPECT_EQ(ui->State.Value(), UiHideState::HarvestingData);
    // 60 and 99 are changes that fall short of 100, so the step has to compare the amount and not
    // end at the first change. The frame afterwards gives a late ending the chance to show.
    Hold(60);
    Hold(99);
    Frame();
    EXPECT_FALSE(run.IsCompleted());
    Hold(101);  // a berry's juice may pass the target
    // No frame passes between the change and this check: the step hears of the new amount inside
    // Hold.
    EXPECT_TRUE(run.IsCompleted());
    step->Dispose();
    EXPECT_FALSE(arrow->IsVisible.Value());
}

// Saved between the berry that reached the target and the step's end, the
// profile already holds it when the step begins again: a full backpack
// would never bring the change the step waits for.
TEST_F(CollectJuiceTest, AResumedProfileThatHoldsTheTargetEndsTheStepAtOnce) {
    // 10 is what a new container holds, so this backpack is full. It is filled before Start and
    // nothing changes once Execute runs, so the step has to read the amount for itself.
    SetField(*step, "_targetJuiceAmount", 10u);
    Hold(10);
    Start();
    step->RestoreTutorialState();
    step->Initialize();
    auto run = step->Execute();
    Seconds(0.5f);  // past the pause over the berries
    EXPECT_TRUE(run.IsCompleted());
    step->Dispose();
}

TEST_F(CollectJuiceTest, TheSettingsCheckAsksForATargetANewContainerCanHold) {
    // 10 and 11 stand on either side of the limit. 100 is the step's default, which is too much
    // for this small profile. The check works on a step that was not started.
    for (uint32_t target : {1u, 10u, 11u, 100u}) {
        SCOPED_TRACE(target);
        SetField(*step, "_targetJuiceAmount", target);
        Engine::SettingsReport report;
        step->CheckSettings(report);
        if (target <= 10) {
            EXPECT_TRUE(report.Entries().empty());
        } else {
            ASSERT_EQ(report.Entries().size(), 1u);
            EXPECT_EQ(report.Entries()[0].field, "_targetJuiceAmount");
            EXPECT_EQ(report.Entries()[0].message,
                      "is " + std::to_string(target) +
                          " but a new player's container holds 10: the step would wait for ever");
        }
    }
}

// --- Steps at the buildings ----------------------------------------------------------

// The four views of the buildings' test scene, a bottom panel, and the
// character far from them.
class BuildingStepsTest : public StepsTest {
protected:
    BuildingStepsTest() {
        Load();
        auto* o = Make("Bottom", hud);
        Full(o);
        auto* group = o->AddComponent<Engine::UiGroup>();
        group->alpha = 0.0f;
        text = o->AddComponent<Engine::Text>();
        panel = o->AddComponent<TutorialBottomPanel>();
        SetField(*panel, "_uiGroup", Engine::Ref<Engine::UiGroup>(group));
        SetField(*panel, "_text", Engine::Ref<Engine::Text>(text));
        using namespace Zembrin::Bramblewick::Buildings;
        SetField(*buildings, "_juiceView", Engine::Ref<JuiceProcessorBuildingView>(&Processor()));
        SetField(
            *buildings, "_minionViews",
            std::vector<Engine::Ref<MinionBuildingView>>{Engine::Ref<MinionBuildingView>(&Hut())});
        SetField(*buildings, "_homeView",
                 Engine::Ref<HomeBuildingView>(&Get<HomeBuildingView>("Home")));
    }
    template <class TStep>
    TStep* MakeBuildingStep() {
        auto* step = MakeStep<TStep>();
        SetField(*step, "_userCarrier", &Carrier());
        SetField(*step, "_tutorialBottomPanel", Engine::Ref<TutorialBottomPanel>(panel));
        SetField(*step, "_cameraStayMilliseconds", 100);
        return step;
    }
    Zembrin::Bramblewick::Buildings::JuiceProcessorBuildingView& Processor() {
        return Get<Zembrin::Bramblewick::Buildings::JuiceProcessorBuildingView>("Processor");
    }
    Zembrin::Bramblewick::Buildings::MinionBuildingView& Hut() {
        return Get<Zembrin::Bramblewick::Buildings::MinionBuildingView>("Hut");
    }
    static constexpr Engine::Vector3 kAway{0, 0, -30};
    static constexpr Engine::Vector3 kPad{30, 0, 5};
    static constexpr Engine::Vector3 kHut{20, 0, 0};

    Engine::Text* text = nullptr;
    TutorialBottomPanel* panel = nullptr;
};

TEST_F(BuildingStepsTest, TheExchangeStepEndsWhenThePopupClosesAfterAnExchange) {
    auto* step = MakeBuildingStep<Steps::ExchangeJuiceStep>();
    SetField(
        *step, "_juiceProcessorBuildingView",
        Engine::Ref<Zembrin::Bramblewick::Buildings::JuiceProcessorBuildingView>(&Processor()));
    Start();
    Give(Juice(), 10);
    Container().Add(10);
    step->RestoreTutorialState();
    EXPECT_EQ(buildings->State(), BuildingViewsHideState::None);
    step->Initialize();
    // Initialize asks for the tutorial before the character comes near, so the flag is already up
    // when the popup opens.
    EXPECT_TRUE(Buildings().JuiceProcessor()->ShouldShowTutorialOnNextPopupOpen());
    auto run = step->Execute();  // no camera here: the flights end at once
    Seconds(0.2f);
    EXPECT_EQ(buildings->State(), BuildingViewsHideState::JuiceExchange);
    EXPECT_EQ(text->GetText(), "Exchange juice!");
    EXPECT_EQ(ui->State.Value(), UiHideState::HarvestingData);

    Place("Character", kPad);
    // The popup is there as soon as the character stands on the pad. Asserted, since the next line
    // goes through the pointer.
    ASSERT_NE(Processor().CurrentExchangePopup(), nullptr);
    Processor().CurrentExchangePopup()->SubmitExchange();
    EXPECT_EQ(Container().AmountValue(), 0u);
    // The exchange has emptied the container, which is half of the condition; these frames show
    // that the open popup holds the step back.
    Frames(5);
    EXPECT_FALSE(run.IsCompleted());  // until the popup goes
    Place("Character", kAway);
    Seconds(0.5f);
    EXPECT_TRUE(run.IsCompleted());
    step->Dispose();
}

// A container found empty (exchanged before a restart), or emptied with no
// exchange popup open, leaves nothing to wait for.
TEST_F(BuildingStepsTest, TheExchangeStepDoesNotWaitForAPopupThatIsNotThere) {
    struct Case {
        const char* name;
        bool emptyAtStart;
    };
    for (const Case& c :
         {Case{"empty when the step begins", true}, Case{"emptied without a popup", false}}) {
        SCOPED_TRACE(c.name);
        auto* step = MakeBuildingStep<Steps::ExchangeJuiceStep>();
        SetField(
            *step, "_juiceProcessorBuildingView",
            Engine::Ref<Zembrin::Bramblewick::Buildings::JuiceProcessorBuildingView>(&Processor()));
        if (!c.emptyAtStart) {
            Container().Add(5);
        }
        Start();
        step->Initialize();
        auto run = step->Execute();
        Seconds(0.2f);
        if (!c.emptyAtStart) {
            EXPECT_FALSE(run.IsCompleted());
            // Clearing ends the step with no frame in between, as there is no popup whose closing
            // it could wait for.
            Container().Clear();
        }
        EXPECT_TRUE(run.IsCompleted());
        step->Dispose();
        // The cases share one scene and its hide controllers, so the finished step is removed
        // before the next is made.
        Engine::Object::DestroyNow(step->Owner());
    }
}

// Each step, resumed from a profile written after its goal and before its
// end (the record says so, and the profile shows what the goal left), ends
// without asking for it again and leaves the scene as the step leaves it.
TEST_F(BuildingStepsTest, EveryStepResumedWithItsGoalReachedEndsWithoutAskingAgain) {
    using namespace Zembrin::Bramblewick::Buildings;
    using Tessel::Core::Snippets::Tutorial::TutorialStepController;
    const auto minions = BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion;
    struct Case {
        const char* name;
        std::function<TutorialStepController*()> make;
        UiHideState interface;
        BuildingViewsHideState markings;  // after Dispose
    };
    const Case cases[] = {
        {"walk", [&] { return MakeStep<Steps::MovementTutorialStep>(); }, UiHideState::JoystickView,
         BuildingViewsHideState::None},
        {"collect",
         [&] {
             auto* step = MakeBuildingStep<Steps::CollectJuiceStep>();
             SetField(*step, "_targetJuiceAmount", 5u);
             Hold(7);
             return step;
         },
         UiHideState::HarvestingData, BuildingViewsHideState::None},
        {"exchange",
         [&] {
             auto* step = MakeBuildingStep<Steps::ExchangeJuiceStep>();
             SetField(*step, "_juiceProcessorBuildingView",
                      Engine::Ref<JuiceProcessorBuildingView>(&Processor()));
             Hold(0);
             return step;
         },
         UiHideState::HarvestingData, BuildingViewsHideState::JuiceExchange},
        {"minion house",
         [&] {
             auto* step = MakeBuildingStep<Steps::MinionStep>();
             SetField(*step, "_minionBuildingView", Engine::Ref<MinionBuildingView>(&Hut()));
             Buildings().MinionBuildings()[0]->SetLevel(1);
             return step;
         },
         UiHideState::HarvestingData, minions},
        {"gift", [&] { return MakeStep<Steps::ReceiveCoinsStep>(); }, UiHideState::UpgradesTutorial,
         minions},
        {"home",
         [&] {
             auto* step = MakeBuildingStep<Steps::UpgradeHomeStep>();
             SetField(*step, "_homeBuildingView",
                      Engine::Ref<HomeBuildingView>(&Get<HomeBuildingView>("Home")));
             Buildings().Home()->SetLevel(1);
             return step;
         },
         UiHideState::All, BuildingViewsHideState::All},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialStepController* step = c.make();
        SetField(*step, "_id", Zembrin::Tessel::Backbone::Id(c.name));
        Tutorial().CurrentStep = {Zembrin::Tessel::Backbone::Id(c.name), true, -1};
        const uint32_t coins = Coins();
        step->BeginRecord(Player()->GetComponent<TutorialComponent>());
        step->RestoreTutorialState();
        step->Initialize();
        auto run = step->Execute();
        Seconds(0.3f);  // the home's stay at its bridge, with no camera to fly
        EXPECT_TRUE(run.IsCompleted());
        EXPECT_EQ(ui->State.Value(), c.interface);
        step->Dispose();
        EXPECT_EQ(buildings->State(), c.markings);
        EXPECT_EQ(Coins(), coins);  // no gift paid again
        Engine::Object::DestroyNow(step->Owner());
    }
}

class MinionStepTest : public BuildingStepsTest {
protected:
    MinionStepTest() {
        step = MakeBuildingStep<Steps::MinionStep>();
        SetField(*step, "_minionBuildingView",
                 Engine::Ref<Zembrin::Bramblewick::Buildings::MinionBuildingView>(&Hut()));
    }
    // What the building's flag says as its popup is made, after the step's say.
    std::vector<bool> flags;
    // Declared after flags, so it is destroyed first, while the list its handler writes to still
    // exists.
    Engine::Connection watch;
    Steps::MinionStep* step = nullptr;
};

// The build costs 100: with too few coins the popup opens without the
// highlight; once the player can pay, the next opening has it.
TEST_F(MinionStepTest, TheBuyButtonIsHighlightedOnlyWhenThePlayerCanPay) {
    Start();
    step->RestoreTutorialState();
    EXPECT_EQ(ui->State.Value(), UiHideState::UpgradesTutorial);
    EXPECT_EQ(buildings->State(), BuildingViewsHideState::JuiceExchange);
    step->Initialize();
    watch = Hut().CreatingPopup().Add(Engine::Delegate<>::Kept([this] {
        flags.push_back(Buildings().MinionBuildings()[0]->ShouldShowTutorialOnNextPopupOpen());
    }));
    auto run = step->Execute();
    Seconds(0.2f);
    EXPECT_EQ(buildings->State(),
              BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    EXPECT_EQ(text->GetText(), "Build minions house!");

    SetCoins(99);
    Place("Character", kHut);
    Place("Character", kAway);
    SetCoins(100);
    Place("Character", kHut);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));

    Hut()
        .CurrentPopup()
        ->Owner()
        ->Find("Card/Buy")
        ->GetComponent<Zembrin::Bramblewick::Buildings::BuildingBuyButtonController>()
        ->HandleClick();
    EXPECT_TRUE(Buildings().MinionBuildings()[0]->IsBuilt());
    Frames(5);
    EXPECT_FALSE(run.IsCompleted());
    Place("Character", kAway);
    Seconds(0.5f);
    EXPECT_TRUE(run.IsCompleted());
    step->Dispose();
}

// Bought before a restart that came before its popup closed: nothing is
// left to wait for, and surely not a second level.
TEST_F(MinionStepTest, AHouseBoughtBeforeARestartEndsTheStepAtOnce) {
    // Level 1 is a built house. The level is still 1 at the end, so the step ended without a
    // further upgrade.
    Buildings().MinionBuildings()[0]->SetLevel(1);
    Start();
    step->RestoreTutorialState();
    step->Initialize();
    auto run = step->Execute();
    Seconds(0.2f);
    EXPECT_TRUE(run.IsCompleted());
    EXPECT_EQ(Buildings().MinionBuildings()[0]->Level(), 1u);
    step->Dispose();
}

// Resumed at the last step: the interface and the markings as the upgrade
// step left them, at once; a home built before the restart (its popup not
// yet closed) sends the step on to the bridge instead of waiting for a
// second level.
TEST_F(BuildingStepsTest, AResumedHomeStepRestoresAtOnceAndGoesOnWithAHomeAlreadyBuilt) {
    auto* step = MakeBuildingStep<Steps::UpgradeHomeStep>();
    SetField(*step, "_homeBuildingView",
             Engine::Ref<Zembrin::Bramblewick::Buildings::HomeBuildingView>(
                 &Get<Zembrin::Bramblewick::Buildings::HomeBuildingView>("Home")));
    Buildings().Home()->SetLevel(1);
    Start();
    step->RestoreTutorialState();
    EXPECT_EQ(ui->State.Value(), UiHideState::UpgradesTutorial);
    // However the restoring was done, the switch has to be off afterwards, for the interface
    // changes that follow.
    EXPECT_FALSE(ui->ShouldBeImmediate);
    EXPECT_EQ(buildings->State(),
              BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    EXPECT_FALSE(Get<Zembrin::Bramblewick::Buildings::HomeBuildingView>("Home").IsInteractable());
    step->Initialize();
    auto run = step->Execute();
    Seconds(0.5f);  // the two pauses of 0.1 s, with no camera to fly
    EXPECT_TRUE(run.IsCompleted());
    EXPECT_EQ(Buildings().Home()->Level(), 1u);
    // The interface is back at All once Execute ends. The buildings' markings and visits are
    // checked after Dispose, which has to leave them open whatever the step restricted.
    EXPECT_EQ(ui->State.Value(), UiHideState::All);
    step->Dispose();
    EXPECT_EQ(buildings->State(), BuildingViewsHideState::All);
    EXPECT_TRUE(Get<Zembrin::Bramblewick::Buildings::HomeBuildingView>("Home").IsInteractable());
    EXPECT_TRUE(Hut().IsInteractable());
}

// Resumed at the upgrade: the state the gift left, not an empty island
// whose buildings take no visit until the home step.
TEST_F(StepsTest, AResumedUpgradeStepKeepsTheInterfaceAndMarkingsTheGiftLeft) {
    // The two hide controllers suffice here: the test stops after RestoreTutorialState, which sets
    // both states within the call.
    auto* step = MakeStep<Steps::BuyUpgradeStep>();
    Start();
    step->RestoreTutorialState();
    EXPECT_EQ(ui->State.Value(), UiHideState::UpgradesTutorial);
    EXPECT_EQ(buildings->State(),
              BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
}

// --- The gift ----------------------------------------------------------------------

class ReceiveCoinsTest : public StepsTest {
protected:
    // The spawner's own object serves as the container for popups and fills the HUD, so the gift
    // has the full screen to lie in.
    ReceiveCoinsTest() {
        auto* popups = Make("Popups", hud);
        Full(popups);
        spawner = popups->AddComponent<Zembrin::Tessel::UI::PopupsSpawner>();
        SetField(*spawner, "_popupsContainer",
                 Engine::Ref<Engine::Transform>(popups->GetTransform()));
        step = MakeStep<Steps::ReceiveCoinsStep>();
        SetField(*step, "_popupsSpawner", Engine::Ref<Zembrin::Tessel::UI::PopupsSpawner>(spawner));
        SetField(*step, "_bonusPopup", database.Load<Engine::Template>("TutorialGift.json"));
    }
    // A fixed point, halfway across the 1080 wide screen, because the popup does not exist yet
    // when the fixture is built.
    void Tap() {
        PointerRouter::Press({540, 600});
        PointerRouter::Release({540, 600});
        Frame();
    }
    Zembrin::Tessel::UI::PopupsSpawner* spawner = nullptr;
    Steps::ReceiveCoinsStep* step = nullptr;
};

// The step ends in the frame the coins arrive, with the popup still fading:
// progress written then cannot pay the gift again after a pause.
TEST_F(ReceiveCoinsTest, TheGiftIsPaidOnceAndEndsTheStepInThatFrame) {
    // Whatever writes the profile as the coins arrive writes the step's
    // note that the gift was paid with them.
    std::vector<bool> notedWithTheCoins;
    auto watch =
        Economy().TransactionProcessed().Add(Engine::Delegate<>::Kept([this, &notedWithTheCoins] {
            notedWithTheCoins.push_back(Tutorial().CurrentStep.goalReached);
        }));
    Start();
    step->BeginRecord(Player()->GetComponent<TutorialComponent>());
    step->RestoreTutorialState();
    EXPECT_EQ(ui->State.Value(), UiHideState::UpgradesTutorial);
    EXPECT_EQ(buildings->State(),
              BuildingViewsHideState::JuiceExchange | BuildingViewsHideState::Minion);
    step->Initialize();
    auto run = step->Execute();
    Seconds(0.3f);
    ASSERT_EQ(spawner->Popups().size(), 1u);
    EXPECT_FALSE(run.IsCompleted());
    const uint32_t before = Coins();
    Tap();
    EXPECT_EQ(Coins(), before + 30);
    EXPECT_EQ(notedWithTheCoins, std::vector<bool>{true});
    EXPECT_TRUE(run.IsCompleted());
    EXPECT_EQ(spawner->Popups().size(), 1u);  // still closing
    Tap();
    Seconds(0.5f);
    EXPECT_EQ(Coins(), before + 30);
    EXPECT_TRUE(spawner->Popups().empty());
    step->Dispose();
}

}  // namespace
