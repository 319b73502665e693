// The popup guide on a small screen built in code: a button under the
// guide, the guided button with a canvas of its own, and the guide's
// overlay with its group, input blocker and arrow. Pressed through the
// pointer as a player presses.
#include "game/shared/PopupTutorialController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"
#include "game/buildings/Buildings.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Zembrin::Bramblewick::Tutorial::PopupTutorialController;

class PopupTutorialControllerTest : public Testing::EngineFixture {
protected:
    PopupTutorialControllerTest() {
        Zembrin::Bramblewick::RegisterGameTypes();
        Engine::Screen::Reset();  // 1080 x 1920: one canvas unit is one pixel
        assets = std::make_unique<Engine::AssetDatabase>(BRAMBLEWICK_ASSETS_DIR);
        carrier =
            assets->Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
        carrier->Reset();
        shop = carrier->Current
                   ->GetComponent<Zembrin::Bramblewick::Users::Buildings::BuildingsComponent>()
                   ->Shop();

        auto* screen = Engine::SceneObject::Create("Screen");
        screen->AddComponent<Engine::Canvas>();
        other = Box("Other", screen, 0, 0, 500, 500)->AddComponent<Engine::Button>();
        auto* guidedObject = Box("Guided", screen, 600, 0, 400, 400);
        guidedCanvas = guidedObject->AddComponent<Engine::Canvas>();
        guidedCanvas->ownDrawOrder = true;
        guided = guidedObject->AddComponent<Engine::Button>();
        Keep(other->Clicked().Add(Engine::Delegate<>::Kept([this] { ++otherClicks; })));
        Keep(guided->Clicked().Add(Engine::Delegate<>::Kept([this] { ++guidedClicks; })));

        // Made inactive, so that the guide finds its parts when it is enabled.
        auto* overlay = Engine::SceneObject::Create("Guide", screen->GetTransform());
        overlay->SetActive(false);
        overlay->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(1), Vector2(0.5f),
                                                           Vector2(0), Vector2(0)};
        group = overlay->AddComponent<Engine::UiGroup>();
        group->alpha = 0.0f;
        group->blocksInput = false;
        blocker = overlay->AddComponent<Engine::InputBlocker>();
        blocker->SetEnabled(false);
        arrow = Box("Arrow", overlay, 700, 500, 100, 100)->GetComponent<Engine::UiRect>();
        guide = overlay->AddComponent<PopupTutorialController>();
        guide->_userCarrier = carrier;
        guide->targetButton = guided;
        guide->uiGroup = group;
        guide->arrow = arrow->GetTransform();
        guide->arrowTravel = 30.0f;
        overlay->SetActive(true);
        Frame();
    }
    ~PopupTutorialControllerTest() override {
        connections.clear();
        runtime.reset();
        Engine::Screen::Reset();
    }

    Engine::SceneObject* Box(const char* name, Engine::SceneObject* parent, float x, float y,
                             float w, float h) {
        auto* o = Engine::SceneObject::Create(name, parent->GetTransform());
        o->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(0), Vector2(0),
                                                     Vector2(x, y), Vector2(w, h)};
        o->AddComponent<Engine::UiVisual>();
        return o;
    }
    void Keep(Engine::Connection c) { connections.push_back(std::move(c)); }
    void Tap(Engine::Component* on) {
        const Engine::Rect r = on->GetComponent<Engine::UiRect>()->ScreenRect();
        const Vector2 at = r.min + r.size * 0.5f;
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frame();
    }
    bool Showing() const {
        return guide->IsShowing() && blocker->Enabled() && group->blocksInput &&
               guidedCanvas->drawOrder == 1;
    }
    bool Idle() const {
        return !guide->IsShowing() && !blocker->Enabled() && !group->blocksInput &&
               guidedCanvas->drawOrder == 0;
    }

    std::unique_ptr<Engine::AssetDatabase> assets;
    Zembrin::Tessel::Backbone::Users::UserCarrier* carrier = nullptr;
    std::shared_ptr<Zembrin::Bramblewick::Users::Buildings::ShopBuilding> shop;
    Engine::Button* other = nullptr;
    Engine::Button* guided = nullptr;
    Engine::Canvas* guidedCanvas = nullptr;
    Engine::UiGroup* group = nullptr;
    Engine::InputBlocker* blocker = nullptr;
    Engine::UiRect* arrow = nullptr;
    PopupTutorialController* guide = nullptr;
    std::vector<Engine::Connection> connections;
    int otherClicks = 0;
    int guidedClicks = 0;
};

TEST_F(PopupTutorialControllerTest, OnlyTheGuidedButtonTakesAPressAndItsOwnActionRunsToo) {
    ASSERT_TRUE(Idle());
    Tap(other);
    EXPECT_EQ(otherClicks, 1);  // idle, the guide lets everything through

    ASSERT_FALSE(shop->ShouldShowTutorialOnNextPopupOpen());
    Engine::Task<> showing = guide->ShowTutorial();
    EXPECT_TRUE(shop->ShouldShowTutorialOnNextPopupOpen());
    EXPECT_TRUE(Showing());
    EXPECT_FLOAT_EQ(guide->GetTransform()->LocalScale().x, 0.8f);
    Frames(30);  // half a second: faded in, grown to full size, shaking and pointing
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(guide->GetTransform()->LocalScale().x, 1.0f);
    EXPECT_NE(guided->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
    EXPECT_NE(arrow->layout.offset, Vector2(700, 500));

    Tap(other);
    EXPECT_EQ(otherClicks, 1);  // under the guide: blocked
    EXPECT_FALSE(showing.IsCompleted());

    Tap(guided);
    EXPECT_EQ(guidedClicks, 1);
    EXPECT_TRUE(showing.IsCompleted());
    EXPECT_FALSE(showing.IsFaulted());
    EXPECT_TRUE(Idle());
    EXPECT_EQ(guided->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(arrow->layout.offset, Vector2(700, 500));
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    Tap(other);
    Tap(guided);
    EXPECT_EQ(otherClicks, 2);
    EXPECT_EQ(guidedClicks, 2);
    EXPECT_TRUE(Idle());
}

// The shop's flag is asked for by every showing of a guide, and a popup that
// opens takes it (clears it): it works once per showing.
TEST_F(PopupTutorialControllerTest, EachShowingAsksForTheShopsTutorialAgainAndTheArrowStaysPut) {
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        Engine::Task<> task = guide->ShowTutorial();
        EXPECT_TRUE(shop->ShouldShowTutorialOnNextPopupOpen());
        shop->SetShouldShowTutorialOnNextPopupOpen(false);  // the next popup took it
        Frames(50);
        Tap(guided);
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_FALSE(shop->ShouldShowTutorialOnNextPopupOpen());
        // Completing an endless swing would leave the arrow at its far end.
        EXPECT_EQ(arrow->layout.offset, Vector2(700, 500));
        Frames(30);
    }
}

TEST_F(PopupTutorialControllerTest, APressWhileItFadesInEndsItAndAShowingAskedTwiceIsOne) {
    Engine::Task<> first = guide->ShowTutorial();
    Frame();
    Engine::Task<> second = guide->ShowTutorial();
    EXPECT_EQ(guidedCanvas->drawOrder, 1);  // lifted once
    Tap(guided);                            // before the fade-in has ended
    EXPECT_EQ(guidedClicks, 1);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_TRUE(Idle());
    Frames(60);  // the cut fade-in starts no shaking later
    EXPECT_EQ(guided->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(arrow->layout.offset, Vector2(700, 500));
}

// A guide over a button that takes no press (a price the player cannot
// pay dims its own group) would leave nothing on the screen to touch: it
// does not show, and a showing whose button stops taking presses ends.
TEST_F(PopupTutorialControllerTest, AButtonThatTakesNoPressGetsNoGuide) {
    auto* own = guided->Owner()->AddComponent<Engine::UiGroup>();
    own->interactable = false;
    Engine::Task<> refused = guide->ShowTutorial();
    EXPECT_TRUE(refused.IsCompleted());
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(shop->ShouldShowTutorialOnNextPopupOpen());  // no showing, no request
    Tap(other);
    EXPECT_EQ(otherClicks, 1);

    own->interactable = true;
    Engine::Task<> showing = guide->ShowTutorial();
    Frames(30);
    EXPECT_TRUE(Showing());
    own->interactable = false;  // its price found out of reach a frame later
    Frame();
    EXPECT_TRUE(showing.IsCompleted());
    EXPECT_TRUE(Idle());
    Tap(other);
    EXPECT_EQ(otherClicks, 2);
    EXPECT_EQ(guidedClicks, 0);
}

TEST_F(PopupTutorialControllerTest, AGuideGoneWhileShowingCancelsItsWaitAndLeavesTheButtonAsFound) {
    bool cancelled = false;
    auto waiting = [&]() -> Engine::Task<> {
        try {
            co_await guide->ShowTutorial();
        } catch (const Engine::FlowCancelled&) {
            cancelled = true;
        }
    }();
    Frames(40);
    Engine::Object::Destroy(guide->Owner());
    Frame();
    EXPECT_TRUE(waiting.IsCompleted());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(guidedCanvas->drawOrder, 0);
    EXPECT_EQ(guided->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
    Tap(guided);
    Tap(other);
    EXPECT_EQ(guidedClicks, 1);
    EXPECT_EQ(otherClicks, 1);
    Frames(60);
    EXPECT_EQ(guided->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
}

}  // namespace

namespace {

// What the asset checker says of a guide without its parts, and of an
// analytics endpoint that is no web address.
TEST(GameSettingsChecks, AGuideWithoutItsPartsAndAnEndpointThatIsNoWebAddressAreNamed) {
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture log;
    Engine::AssetDatabase checks(BRAMBLEWICK_TEST_DATA "/game-checks");
    std::vector<std::string> lines;
    for (const auto& problem : checks.CheckAll()) {
        lines.push_back(problem.ToString());
    }
    const std::string bare = "Guides.json: objects[1].components[0]";
    const std::string guide = "Guides.json: objects[3].components[2].fields.";
    const std::string profile =
        "not set: the guide needs the profile, to ask for the shop's tutorial";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Guides.json: objects[0].components[0].fields.serverUrl: an endpoint is "
                         "an http:// or https:// address, or empty",
                         bare + ".fields._userCarrier: " + profile,
                         bare + ".fields.targetButton: not set: a guide needs the button it "
                                "highlights",
                         bare + ".fields.uiGroup: not set: a guide fades in and out with a "
                                "UI group",
                         bare + ": a guide needs an InputBlocker on its own object to hold off "
                                "touches",
                         guide + "_userCarrier: " + profile,
                         guide + "targetButton: the highlighted button needs a canvas of its own "
                                 "to rise above the guide",
                     }));
}

}  // namespace
