// The pieces that stage the island for the tutorial: interface hiding, the
// camera's flights, the ground arrow, the bottom panel and its counter, the
// hand of the movement hint and the gift popup. Built in code on the small
// profile of the buildings' tests (coins and juice, a container of 10, the
// tutorial's progress).
#include "game/tutorial/Guidance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerRouter.h"
#include "framework/snippets/Panels.h"
#include "game/harvesting/Joystick.h"
#include "game/tutorial/UiHide.h"
#include "tests/support/BuildingsFixture.h"
#include "tests/support/SetField.h"

namespace {

using Engine::PointerRouter;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Testing::SetField;
using Zembrin::Tessel::UI::Panel;
using namespace Zembrin::Bramblewick::Tutorial;
using UiHide::UiHideController;
using UiHide::UiHideState;

class GuidanceTest : public Testing::BuildingsFixture {
protected:
    GuidanceTest() {
        Engine::Screen::Reset();  // 1080 x 1920: one canvas unit is one pixel
        // Each test begins with a new user, so coins, berries and tutorial progress from an
        // earlier test cannot reach it.
        Carrier().Reset();
        // Everything is made under an inactive root and wired before it
        // comes on, as a scene file is.
        root = SceneObject::Create("Root");
        root->SetActive(false);
        hud = Make("HUD");
        hud->AddComponent<Engine::Canvas>();
        Full(hud);
    }
    // Make hangs objects somewhere below the root, so destroying it takes the whole scene with it,
    // including what a test left running.
    ~GuidanceTest() override { Engine::Object::DestroyNow(root); }

    SceneObject* Make(const char* name, SceneObject* parent = nullptr) {
        return SceneObject::Create(name, (parent ? parent : root)->GetTransform());
    }
    static Engine::UiRect* Full(SceneObject* o) {
        auto* r = o->AddComponent<Engine::UiRect>();
        r->layout = {Vector2(0), Vector2(1), Vector2(0.5f), Vector2(0), Vector2(0)};
        return r;
    }
    // A shown panel on the HUD that fades in 0.5 s; a closed one stays on
    // (only transparent) when `staysActive`.
    Panel* MakePanel(const char* name, bool staysActive = false) {
        SceneObject* o = Make(name, hud);
        Full(o);
        o->AddComponent<Engine::UiGroup>();
        auto* panel = o->AddComponent<Panel>();
        SetField(*panel, "_showTime", 0.5f);
        SetField(*panel, "_hideTime", 0.5f);
        SetField(*panel, "_closedGroupState",
                 Zembrin::Tessel::UI::UiGroupState(0.0f, false, false, staysActive));
        return panel;
    }
    void Start() {
        root->SetActive(true);
        Frame();
    }
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    // The container holding `amount` as a save would put it there.
    void Hold(uint32_t amount) {
        Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerState state;
        state.CurrentAmount = amount;
        state.Paste(Container(), nullptr);
    }

    SceneObject* root = nullptr;
    SceneObject* hud = nullptr;
};

// --- Interface hiding ----------------------------------------------------------

class UiHideTest : public GuidanceTest {
protected:
    // Ties a panel's object name to the controller field that refers to it and to the state bit
    // that shows it.
    struct Element {
        const char* name;
        const char* field;
        UiHideState bit;
    };
    // The order is part of the tests: they reach panels by index, with 0 the joystick, 1 the
    // upgrades and 3 the container. A new element belongs at the end, or those indices must change
    // too.
    static constexpr Element kElements[] = {
        {"Joystick", "_joystickPanel", UiHideState::JoystickView},
        {"Upgrades", "_upgradeButton", UiHideState::UpgradeButton},
        {"Outfits", "_outfitButton", UiHideState::OutfitButton},
        {"Container", "_harvesterContainerView", UiHideState::ContainerView},
        {"Settings", "_settingsButton", UiHideState::SettingsButton},
        {"Currencies", "_currenciesView", UiHideState::CurrencyView},
    };

    UiHideTest() {
        for (size_t i = 0; i < std::size(kElements); ++i) {
            // Only the joystick's panel, at index 0, stays on when closed. The test of the held
            // stick depends on that.
            panels[i] = MakePanel(kElements[i].name, i == 0);
            // All panels begin shown, so a test can tell a state that was applied from one that
            // changed nothing.
            panels[i]->ShowImmediately();
        }
        stick =
            panels[0]->Owner()->AddComponent<Zembrin::Bramblewick::Harvesting::FloatingJoystick>();
        auto* background = Make("Background", panels[0]->Owner());
        // Anchored to the corner at 0, the offset is also the screen position: the stick's centre
        // is at (540, 400), where the test below presses, and it reaches 100 units to each side.
        background->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(0), Vector2(0.5f),
                                                              Vector2(540, 400), Vector2(200, 200)};
        SetField(*stick, "background",
                 Engine::Ref<Engine::UiRect>(background->GetComponent<Engine::UiRect>()));
        // The press has to land on something that takes the pointer, so the joystick's object gets
        // a visual of its own.
        panels[0]->Owner()->AddComponent<Engine::UiVisual>()->takesPointer = true;
        auto* holder = Make("Hiding");
        controller = holder->AddComponent<UiHideController>();
        for (size_t i = 0; i < std::size(kElements); ++i) {
            SetField(*controller, kElements[i].field, Engine::Ref<Panel>(panels[i]));
        }
        SetField(*controller, "_joystick",
                 Engine::Ref<Zembrin::Bramblewick::Harvesting::Joystick>(stick));
    }
    // Checks hidden elements as well as shown ones. States that combine several bits need no table
    // of their own, since Shows works out the expected value for each element.
    void ExpectShown(UiHideState state) {
        for (size_t i = 0; i < std::size(kElements); ++i) {
            EXPECT_EQ(panels[i]->IsShown(), UiHide::Shows(state, kElements[i].bit))
                << kElements[i].name;
        }
    }

    Panel* panels[std::size(kElements)] = {};
    Zembrin::Bramblewick::Harvesting::FloatingJoystick* stick = nullptr;
    UiHideController* controller = nullptr;
};

TEST_F(UiHideTest, EachBitShowsItsOwnElement) {
    SetField(*controller, "_initialState", UiHideState::None);
    Start();
    ExpectShown(UiHideState::All);  // the initial None is the reactive's own: no change
    // The order covers the extremes: None after All hides everything at once, and CurrencyView
    // after None brings back a single element from nothing.
    const UiHideState steps[] = {
        UiHideState::JoystickView, UiHideState::HarvestingData, UiHideState::UpgradesTutorial,
        UiHideState::All,          UiHideState::None,           UiHideState::CurrencyView};
    for (UiHideState state : steps) {
        SCOPED_TRACE(static_cast<int>(state));
        controller->State = state;
        EXPECT_EQ(controller->IsVisible(), state != UiHideState::None);
        // Slightly longer than the 0.5 s fade, so each step begins with the previous one finished.
        Seconds(0.6f);
        ExpectShown(state);
    }
}

TEST_F(UiHideTest, TheInitialStateAppliesWhenCreatedAndImmediateSwitchesAtOnce) {
    SetField(*controller, "_initialState", UiHideState::HarvestingData);
    Start();
    Seconds(0.6f);
    ExpectShown(UiHideState::HarvestingData);
    // This has to be set before the state, because assigning the state is what starts the switch.
    controller->ShouldBeImmediate = true;
    controller->State = UiHideState::JoystickView;
    ExpectShown(UiHideState::JoystickView);  // before any frame
    // The container's panel does not stay on when closed, so an inactive owner shows that the
    // closing ran to its end and did not merely change a flag.
    EXPECT_FALSE(panels[3]->Owner()->IsActive());
}

TEST_F(UiHideTest, OnlyTheNewlyShownElementAnimates) {
    SetField(*controller, "_initialState", UiHideState::HarvestingData);
    Start();
    Seconds(0.6f);
    controller->State = UiHideState::UpgradesTutorial;
    Seconds(0.2f);
    auto* upgrades = panels[1]->RelatedUiGroup();
    EXPECT_GT(upgrades->alpha, 0.0f);
    EXPECT_LT(upgrades->alpha, 1.0f);
    for (size_t i : {0u, 3u, 4u, 5u}) {
        EXPECT_FLOAT_EQ(panels[i]->RelatedUiGroup()->alpha, 1.0f) << kElements[i].name;
    }
    Seconds(0.4f);
    ExpectShown(UiHideState::UpgradesTutorial);
}

// The stick's panel here only turns transparent: it stays on, so nothing
// but the controller ends the finger's hold.
TEST_F(UiHideTest, AHiddenJoystickThatIsStillHeldLetsGo) {
    SetField(*controller, "_initialState", UiHideState::All);
    Start();
    Seconds(0.6f);
    PointerRouter::Press({540, 400});
    Frame();
    // 60 units to the right is more than half of the background's reach of 100, hence the bound of
    // 0.5 below.
    PointerRouter::Move({600, 400});
    Frame();
    ASSERT_GT(stick->Horizontal(), 0.5f);
    controller->State = UiHideState::None;
    Seconds(0.2f);
    EXPECT_GT(stick->Horizontal(), 0.5f);  // still fading
    Seconds(0.4f);
    // The owner is still on, so the stick cannot have been reset by its object going inactive.
    EXPECT_TRUE(panels[0]->Owner()->IsActive());
    EXPECT_EQ(stick->Input(), Vector2(0.0f));
    // The finger was never lifted. If only the reading had been cleared and not the hold, this
    // move would deflect the stick again.
    PointerRouter::Move({640, 420});  // the same finger moves on
    Frame();
    EXPECT_EQ(stick->Input(), Vector2(0.0f));
    PointerRouter::Release({640, 420});
    Frame();
}

// --- Camera flights -------------------------------------------------------------

TEST_F(GuidanceTest, ACameraFlightEndsWhereTheRigLooksAtItsTarget) {
    auto* rig = Make("Rig");
    rig->GetTransform()->SetPosition({0, 10, -10});
    auto* camera = Make("Camera", rig);
    camera->GetTransform()->SetLocalAngles({45, 0, 0});
    auto* follower =
        rig->AddComponent<Zembrin::Bramblewick::Harvesting::CameraMovementController>();
    // The two fields named _cameraTransform take different objects: the follower gets the tilted
    // camera, while the guide below gets the rig, which is what the flight moves.
    SetField(*follower, "_cameraTransform", Engine::Ref<Engine::Transform>(camera->GetTransform()));
    SetField(*follower, "_offset", Vector3(0, 0, -1));
    // The follower must not steer the rig while the flight moves it; here it only serves to work
    // out the end point.
    follower->IsControlling = false;
    auto* guide = Make("Guide")->AddComponent<CameraTutorialController>();
    SetField(*guide, "_cameraTransform", Engine::Ref<Engine::Transform>(rig->GetTransform()));
    SetField(*guide, "_cameraMovementController",
             Engine::Ref<Zembrin::Bramblewick::Harvesting::CameraMovementController>(follower));
    auto* target = Make("Target");
    target->GetTransform()->SetPosition({4, 0, 6});
    Start();

    CameraMoveData move;
    move.target = target->GetTransform();
    // With linear easing half the time is half the way, so the midpoint can be checked.
    move.ease = Engine::Ease::Linear;
    move.duration = 1.0f;
    auto flight = guide->DoMove(move);
    Seconds(0.5f);
    // The expected end comes from the follower itself, so a flight must finish where the follower
    // would put the rig for this target.
    const Vector3 end = follower->GetCameraPointWithDefaultOffset(*target->GetTransform());
    const Vector3 start(0, 10, -10);
    // The tolerance is wide because the flight advances in whole frames; the end position below
    // has to match closely.
    EXPECT_NEAR(glm::distance(rig->GetTransform()->Position(), (start + end) * 0.5f), 0.0f, 0.2f);
    Seconds(0.6f);
    EXPECT_FALSE(flight.IsActive());
    EXPECT_NEAR(glm::distance(rig->GetTransform()->Position(), end), 0.0f, 1e-4f);
    EXPECT_NEAR(end.y, 10.0f, 1e-4f);  // the rig stays in its plane

    // Without a target the flight ends at once and says why.
    auto lost = guide->DoMove(CameraMoveData{});
    Frame();
    EXPECT_FALSE(lost.IsActive());
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "a camera flight needs a target"));
}

// --- The ground arrow -------------------------------------------------------------

TEST_F(GuidanceTest, TheArrowShowsOnlyWithATargetAndPointsToItFromTheCharacter) {
    auto* character = Make("Character");
    character->GetTransform()->SetPosition({2, 0.5f, 3});
    auto* carrier = Make("Arrow Carrier");
    // Its height of 0.1 differs from the character's 0.5, so the position check below can tell
    // that the carrier takes x and z from the character but keeps its own y.
    carrier->GetTransform()->SetPosition({0, 0.1f, 0});
    auto* arrow = Make("Arrow", carrier);
    auto* pointer = arrow->AddComponent<NavigationPointer>();
    auto* controller = carrier->AddComponent<NavigationPointerController>();
    SetField(*controller, "_pointer", Engine::Ref<NavigationPointer>(pointer));
    SetField(*controller, "_characterPosition",
             Engine::Ref<Engine::Transform>(character->GetTransform()));
    auto* target = Make("Target");
    // The target has the character's x, so the direction between them runs along z alone. That is
    // why the arrow's up is expected to have a z of 1 or -1.
    target->GetTransform()->SetPosition({2, 0, 10});
    Start();

    struct Case {
        const char* name;
        bool visible;
        bool withTarget;
        bool shown;
    };
    // Each hidden case takes away one of the two conditions, so neither of them alone may show the
    // arrow.
    const Case cases[] = {{"visible with a target", true, true, true},
                          {"visible without a target", true, false, false},
                          {"not visible with a target", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->IsVisible = c.visible;
        controller->SetTarget(c.withTarget ? target->GetTransform() : nullptr);
        Frame();
        EXPECT_EQ(controller->ShouldBeVisible(), c.shown);
        EXPECT_EQ(arrow->IsActive(), c.shown);
    }
    // The last case left the arrow hidden, so it is turned on again before its pose is read.
    controller->IsVisible = true;
    controller->SetTarget(target->GetTransform());
    Frames(2);
    // At the character's feet, at its own height; flat, its forward (the
    // look from the target) turned about the vertical only.
    EXPECT_NEAR(glm::distance(carrier->GetTransform()->Position(), Vector3(2, 0.1f, 3)), 0, 1e-4f);
    const Vector3 angles = arrow->GetTransform()->Angles();
    EXPECT_NEAR(angles.x, 90.0f, 1e-3f);
    const Vector3 up = arrow->GetTransform()->Up();  // lying flat, its up is the old forward
    EXPECT_NEAR(up.y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(up.z), 1.0f, 1e-4f);

    // SetTarget is not called here: the controller has to notice by itself that the object it
    // refers to is gone.
    Engine::Object::DestroyNow(target);  // the target goes: so does the arrow
    Frame();
    EXPECT_FALSE(arrow->IsActive());
}

// --- The bottom panel and its counter --------------------------------------------

class BottomPanelTest : public GuidanceTest {
protected:
    BottomPanelTest() {
        auto* o = Make("Bottom", hud);
        Full(o);
        group = o->AddComponent<Engine::UiGroup>();
        group->alpha = 0.0f;
        text = o->AddComponent<Engine::Text>();
        panel = o->AddComponent<TutorialBottomPanel>();
        SetField(*panel, "_uiGroup", Engine::Ref<Engine::UiGroup>(group));
        SetField(*panel, "_text", Engine::Ref<Engine::Text>(text));
        counter = Make("Counter")->AddComponent<CollectTargetTextController>();
        SetField(*counter, "_tutorialBottom", Engine::Ref<TutorialBottomPanel>(panel));
        SetField(*counter, "_userCarrier", &Carrier());
    }
    Engine::UiGroup* group = nullptr;
    Engine::Text* text = nullptr;
    TutorialBottomPanel* panel = nullptr;
    CollectTargetTextController* counter = nullptr;
};

TEST_F(BottomPanelTest, TheCounterShowsTheAmountUntilTheTargetThenClosesThePanel) {
    Start();
    Hold(40);
    Frames(3);
    EXPECT_EQ(text->GetText(), "");  // no target: nothing to count
    counter->JuiceTarget = 100;
    Frame();
    EXPECT_EQ(text->GetText(), "Collect 40 / 100");
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Hold(99);
    Frame();
    EXPECT_EQ(text->GetText(), "Collect 99 / 100");
    // One short of the target leaves it standing.
    EXPECT_EQ(counter->JuiceTarget.Value(), 100u);
    Hold(100);
    Frame();
    // Reaching the target exactly is enough: 100 of 100 sets it back to 0, which means there is
    // nothing to count.
    EXPECT_EQ(counter->JuiceTarget.Value(), 0u);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(text->GetText(), "Collect 99 / 100");  // the last count fades out with it
}

// The counter writes a rising amount every frame; each write must not
// start the fade again, or the panel would crawl towards full for as long
// as berries come.
TEST_F(BottomPanelTest, ACountThatChangesEveryFrameStillFadesInOnTime) {
    Start();
    // Far above the 20 that the loop reaches, so the panel is never closed by a completed count.
    counter->JuiceTarget = 1000;
    // 21 frames at 60 a second are 0.35 s. A fade restarted by each write would still be near its
    // beginning by then.
    for (uint32_t i = 0; i < 21; ++i) {  // 0.35 s
        Hold(i);
        Frame();
    }
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(BottomPanelTest, AFadeAskedForDuringAnotherReplacesIt) {
    Start();
    struct Case {
        const char* name;
        float startAlpha;
        bool showFirst;
        float end;
    };
    // The first case starts transparent, shows and then closes; the second starts full, closes and
    // then shows. Both must end where the later call points.
    const Case cases[] = {{"close during the fade in", 0.0f, true, 0.0f},
                          {"show during the fade out", 1.0f, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the alpha directly gives each case its own start, independent of how the one
        // before ended.
        group->alpha = c.startAlpha;
        c.showFirst ? panel->SetText("Exchange juice!") : panel->ClosePanel();
        Seconds(0.1f);
        const float between = group->alpha;
        EXPECT_GT(between, 0.0f);
        EXPECT_LT(between, 1.0f);
        c.showFirst ? panel->ClosePanel() : panel->SetText("Build your home");
        Frame();
        // One frame after the second call the alpha must already move the new way: below the
        // middle value when closing, not below it when showing.
        EXPECT_EQ(group->alpha < between, c.end == 0.0f);  // turned at once
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(group->alpha, c.end);
        // No fade may be left running, since a replaced one that lived on would keep writing the
        // same alpha.
        EXPECT_FALSE(panel->CurrentFade().IsActive());
    }
    EXPECT_EQ(text->GetText(), "Build your home");
}

// --- The hand of the movement hint -----------------------------------------------

TEST_F(GuidanceTest, TheHandTracesAFigureEightAndWaitsWhileAFingerIsDown) {
    auto* hand = Make("Hand", hud);
    auto* rect = hand->AddComponent<Engine::UiRect>();
    rect->layout = {Vector2(0), Vector2(0), Vector2(0.5f), Vector2(300, 500), Vector2(80, 80)};
    auto* animation = Make("Hint")->AddComponent<MovementTutorialAnimation>();
    SetField(*animation, "arm", Engine::Ref<Engine::Transform>(hand->GetTransform()));
    SetField(*animation, "deltaT", 0.1f);
    SetField(*animation, "coef", 50.0f);
    Start();
    // The hand's starting position becomes the centre of the curve, so later positions are
    // measured from (300, 500).
    EXPECT_EQ(animation->offset, Vector3(300, 500, 0));
    float widest = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Frame(0.02f);  // one physics step
        // The expected point is worked out from the phase the animation reports, so the test fixes
        // the shape of the path and not its speed.
        const float t = animation->Phase();
        const Vector2 at = rect->layout.offset;
        EXPECT_NEAR(at.x, 300.0f + 50.0f * std::cos(t), 1e-3f);
        // The height has half the width's amplitude and twice its frequency, which gives the two
        // loops. At phase 0 the hand is at (350, 500), at a quarter of pi near (335.4, 525), and
        // at half of pi back in the centre.
        EXPECT_NEAR(at.y, 500.0f + 25.0f * std::sin(2.0f * t), 1e-3f);
        widest = std::max(widest, std::abs(at.x - 300.0f));
        highest = std::max(highest, std::abs(at.y - 500.0f));
    }
    // 50 to 25 is a ratio of 2; the tolerance is there because sampled frames need not hit the
    // peaks exactly.
    EXPECT_NEAR(widest / highest, 2.0f, 0.05f);

    // The press is far from the hand, so a finger anywhere on the screen has to stop it.
    PointerRouter::Press({900, 1800});
    Frame(0.02f);
    // Read after the frame that follows the press, so the comparison covers only frames in which
    // the finger was already down.
    const float held = animation->Phase();
    const Vector2 heldAt = rect->layout.offset;
    Frames(10, 0.02f);
    EXPECT_EQ(animation->Phase(), held);
    EXPECT_EQ(rect->layout.offset, heldAt);
    PointerRouter::Release({900, 1800});
    Frames(2, 0.02f);
    // Lifting the finger lets the phase move on past the value it was held at.
    EXPECT_GT(animation->Phase(), held);
}

// --- The gift popup -------------------------------------------------------------

TEST_F(GuidanceTest, TheGiftPaysOnceHoweverOftenItsButtonIsTappedInAFrame) {
    auto* o = Make("Gift", hud);
    Full(o);
    o->AddComponent<Engine::UiGroup>();
    auto* gift = o->AddComponent<BonusPopup>();
    SetField(*gift, "_showTime", 0.2f);
    SetField(*gift, "_hideTime", 0.2f);
    auto* flare = Make("Flare", o);
    flare->AddComponent<Engine::UiRect>();
    auto* take = Make("Take", o);
    take->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(0), Vector2(0.5f),
                                                    Vector2(540, 600), Vector2(300, 120)};
    take->AddComponent<Engine::UiVisual>();
    auto* button = take->AddComponent<Engine::Button>();
    button->Clicked() += Engine::Delegate<>(gift, &BonusPopup::HandleClick);
    SetField(*gift, "flare", Engine::Ref<Engine::Transform>(flare->GetTransform()));
    SetField(*gift, "targetButton", Engine::Ref<Engine::Transform>(take->GetTransform()));
    SetField(*gift, "_userCarrier", &Carrier());
    SetField(*gift, "_bonus",
             Zembrin::Tessel::Economics::CurrencyVolume(database.Load<Currency>("Gold.json"), 25));
    int paid = 0;
    int closing = 0;
    gift->Paid() += Engine::Delegate<>::Kept([&] { ++paid; });
    gift->Closing() += Engine::Delegate<>::Kept([&] { ++closing; });
    Start();
    auto shown = gift->Show();
    Seconds(0.3f);
    ASSERT_TRUE(shown.IsCompleted());
    Seconds(2.5f);
    EXPECT_NE(flare->GetTransform()->LocalAngles().z, 0.0f);  // the glow turns

    const uint32_t before = Coins();
    for (int finger = 0; finger < 3; ++finger) {
        PointerRouter::Press({540, 600}, finger);
    }
    for (int finger = 0; finger < 3; ++finger) {
        PointerRouter::Release({540, 600}, finger);
    }
    Frame();
    EXPECT_TRUE(gift->IsPaid());
    gift->HandleClick();  // and once more by hand while it closes
    const Engine::Ref<BonusPopup> made(gift);
    Seconds(0.5f);
    EXPECT_EQ(Coins(), before + 25);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(made.Get(), nullptr);  // closed and gone
}

// --- The arrow to the processor after the tutorial -----------------------------

class FullnessArrowTest : public GuidanceTest {
protected:
    // The ground arrow (hidden, as in the scene), the processor and the
    // helper that points one at the other, made under the inactive root.
    FullnessArrowTest() {
        carrier = Make("Arrow Carrier");
        pointer = Make("Arrow", carrier)->AddComponent<NavigationPointer>();
        pointer->Owner()->SetActive(false);
        arrow = carrier->AddComponent<NavigationPointerController>();
        SetField(*arrow, "_pointer", Engine::Ref<NavigationPointer>(pointer));
        processor = Make("Processor");
        helper = Make("Fullness")->AddComponent<HooverContainerFullinessHelper>();
        SetField(*helper, "_navigationPointerController",
                 Engine::Ref<NavigationPointerController>(arrow));
        SetField(*helper, "_userCarrier", &Carrier());
        SetField(*helper, "_juiceExchangeBuilding",
                 Engine::Ref<Engine::Transform>(processor->GetTransform()));
    }

    SceneObject* carrier = nullptr;
    NavigationPointer* pointer = nullptr;
    NavigationPointerController* arrow = nullptr;
    SceneObject* processor = nullptr;
    HooverContainerFullinessHelper* helper = nullptr;
};

TEST_F(FullnessArrowTest, AfterTheTutorialAFullContainerPointsTheArrowToTheProcessor) {
    Start();
    Hold(10);  // full during the tutorial: the tutorial leads the way itself
    EXPECT_FALSE(helper->IsTracking());
    EXPECT_FALSE(arrow->IsVisible.Value());
    // The tutorial ends with the backpack still full: the arrow shows at once.
    Tutorial().MarkAsFinished();
    EXPECT_TRUE(helper->IsTracking());
    EXPECT_TRUE(arrow->IsVisible.Value());
    struct Case {
        uint32_t amount;
        bool visible;
    };
    for (const Case& c : {Case{0, false}, Case{9, false}, Case{10, true}, Case{0, false}}) {
        SCOPED_TRACE(c.amount);
        Hold(c.amount);
        EXPECT_EQ(arrow->IsVisible.Value(), c.visible);
    }
    EXPECT_EQ(arrow->Target()->Value().Get(), processor->GetTransform());

    // Gone with its scene, it leaves nothing behind on the profile's container.
    ASSERT_FALSE(Container().Amount().ValueChanged().Empty());
    Engine::Object::DestroyNow(helper->Owner());
    EXPECT_TRUE(Container().Amount().ValueChanged().Empty());
}

// A profile whose tutorial is over starts tracking at once, and a game
// started with the backpack full (the phone stopped it there) shows the
// arrow from its first frame, with no change of the amount to wait for.
class FullnessAtStartTest : public FullnessArrowTest,
                            public testing::WithParamInterface<uint32_t> {};

TEST_P(FullnessAtStartTest, AFinishedTutorialTracksFromTheStart) {
    Tutorial().MarkAsFinished();
    Hold(GetParam());
    Start();
    const bool full = GetParam() == 10u;
    EXPECT_TRUE(helper->IsTracking());
    EXPECT_EQ(arrow->ShouldBeVisible(), full);
    EXPECT_EQ(pointer->Owner()->IsActive(), full);
}

INSTANTIATE_TEST_SUITE_P(Amounts, FullnessAtStartTest, testing::Values(10u, 9u, 0u));

}  // namespace
