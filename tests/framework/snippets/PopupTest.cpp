// Popups are made hidden from a template by a spawner, shown by their owner
// and destroyed a moment after they have closed.
#include "framework/snippets/Popups.h"

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"
#include "tests/framework/snippets/SnippetFixture.h"
#include "tests/support/SetField.h"

namespace {

using Testing::Events;
using Zembrin::Tessel::UI::Popup;
using Zembrin::Tessel::UI::PopupOpener;
using Zembrin::Tessel::UI::PopupsSpawner;

// Popups here come from one template through a spawner and an opener that sit on the same object,
// so a popup the opener makes turns up in that spawner's list. Time moves in frames of 0.02 s, and
// each frame count is chosen to fall before or after the end of a fade or of the wait for
// destruction.
class PopupTest : public Testing::SnippetFixture {
protected:
    PopupTest() {
        auto* popups = Make("Spawner.json");
        spawner = popups->GetComponent<PopupsSpawner>();
        opener = popups->GetComponent<PopupOpener>();
        popupTemplate = database->Load<Engine::Template>("Popup.json");
    }
    // Gives a popup that is fully shown: ten frames make 0.2 s, enough for its fade to end. The
    // log is cleared last, so the hide made during creation and the show leave no entries and a
    // test sees only what it does next.
    Popup* Open() {
        Popup* popup = spawner->CreatePopup(*popupTemplate);
        auto show = popup->Show();
        Frames(10, 0.02f);
        EXPECT_TRUE(show.IsCompleted());
        events.clear();
        return popup;
    }
    // Call it after Open, on the popup to be closed. "exiting" and "exited" need no handler here:
    // they are logged even for a popup nobody watches, so only the popup's own events are added.
    void Watch(Popup* popup) {
        popup->Hiding() += Note("Hiding");
        popup->Hidden() += Note("Hidden");
        popup->Closing() += Engine::Delegate<>::Kept([this] {
            // Reads the list at the moment Closing is raised, which pins that the popup has left
            // it by then. An empty list proves this only while the test has a single popup.
            events.push_back(spawner->Popups().empty() ? "Closing, out of the list"
                                                       : "Closing, still listed");
        });
    }

    PopupsSpawner* spawner = nullptr;
    PopupOpener* opener = nullptr;
    Engine::Template* popupTemplate = nullptr;
};

TEST_F(PopupTest, AMadePopupHasHiddenOnceBeforeItsCallerShowsIt) {
    Popup* popup = spawner->CreatePopup(*popupTemplate);
    // No frame has run since the creation, so the hide was an immediate one. It was also over
    // before the caller held the popup, too early for any handler of the caller's to hear it.
    EXPECT_EQ(events, (Events{"exiting", "exited"}));
    EXPECT_FALSE(popup->Owner()->IsActive());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->Owner()->Parent()->Name(), "Container");
    ASSERT_EQ(spawner->Popups().size(), 1u);
    EXPECT_EQ(spawner->Popups()[0], popup);
    EXPECT_FALSE(spawner->IsSceneClear());
}

TEST_F(PopupTest, ClosingHidesThenCallsBackThenRaisesClosingAndGoesAMomentLater) {
    Popup* popup = Open();
    // The popup pointer dangles once its object is destroyed. The Ref turns false then, so it can
    // be tested after the end.
    const Engine::Ref<Engine::SceneObject> object(popup->Owner());
    Watch(popup);
    auto close = popup->CloseAndDestroy([&] { events.push_back("onDestroyed"); });
    // 0.1 s into the close: the fade has begun, but neither the callback nor Closing has come.
    Frames(5, 0.02f);
    EXPECT_EQ(events, (Events{"Hiding", "exiting"}));
    EXPECT_LT(popup->RelatedUiGroup()->alpha, 1.0f);  // fading
    Frames(5, 0.02f);
    EXPECT_TRUE(close.IsCompleted());
    EXPECT_EQ(events, (Events{"Hiding", "exiting", "exited", "Hidden", "onDestroyed",
                              "Closing, out of the list"}));
    // Still there, waiting for its destruction: the scene is not clear yet.
    Frames(4, 0.02f);
    // 14 frames, 0.28 s, after the close began. The list is already empty, yet the spawner does
    // not count as clear, so IsSceneClear looks at more than Popups(). Two frames later, at 0.32
    // s, the object is gone and the scene is clear.
    EXPECT_TRUE(object);
    EXPECT_FALSE(spawner->IsSceneClear());
    Frames(2, 0.02f);
    EXPECT_FALSE(object);
    EXPECT_TRUE(spawner->IsSceneClear());
}

// A second close while the first runs joins it: one hide, one Closing,
// both callbacks, one destruction.
TEST_F(PopupTest, ADoubleCloseClosesOnce) {
    Popup* popup = Open();
    const Engine::Ref<Engine::SceneObject> object(popup->Owner());
    Watch(popup);
    auto first = popup->CloseAndDestroy([&] { events.push_back("first callback"); });
    // 0.06 s, well inside the 0.1 s at which the test above still finds the fade running, so the
    // second close meets a hide in progress.
    Frames(3, 0.02f);
    auto second = popup->CloseAndDestroy([&] { events.push_back("second callback"); });
    EXPECT_TRUE(popup->IsClosing());
    Frames(20, 0.02f);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    // The joining call's callback comes after Closing, while the first call's comes before it.
    EXPECT_EQ(events, (Events{"Hiding", "exiting", "exited", "Hidden", "first callback",
                              "Closing, out of the list", "second callback"}));
    EXPECT_FALSE(object);
    EXPECT_TRUE(spawner->Popups().empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PopupTest, AnOpenerMakesAndShowsItsPopupThroughItsSpawner) {
    opener->OpenPopup();
    ASSERT_EQ(spawner->Popups().size(), 1u);
    // OpenPopup hands nothing back here, so the popup is taken from the spawner's list.
    Popup* popup = spawner->Popups()[0].Get();
    Frames(10, 0.02f);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->Owner()->IsActive());
    // And through the spawner directly, waiting for the show.
    auto open = spawner->CreateAndOpenPopup(*popupTemplate);
    Frames(10, 0.02f);
    ASSERT_TRUE(open.IsCompleted());
    EXPECT_TRUE(open.Result()->IsShown());
    // The opener's popup was never closed, so it still counts beside the new one.
    EXPECT_EQ(spawner->Popups().size(), 2u);
}

TEST_F(PopupTest, ATemplateWithoutAPopupLeavesNothingBehind) {
    // InstantPanel.json holds a Panel that is no Popup, so the failure comes from the cast. The
    // spawner must then be as clear as before the call, with no half-made copy counted.
    EXPECT_THROW(spawner->CreatePopup(*database->Load<Engine::Template>("InstantPanel.json")),
                 Engine::InvalidCast);
    EXPECT_TRUE(spawner->IsSceneClear());
    EXPECT_TRUE(spawner->Popups().empty());
}

// The cog and the arrow of a HUD, each opening its popup over the HUD
// through one spawner on a shielded overlay: however the taps of one frame
// come, the first popup blocks what lies beneath it from the moment it is
// made, so the frame opens one popup.
TEST_F(PopupTest, TapsOfOneFrameOnTheOpenersOpenOnePopup) {
    using Engine::Vector2;
    Engine::Screen::Reset();  // 1080 x 1920: one canvas unit is one pixel
    auto canvas = [](const char* name, int order) {
        auto* o = Engine::SceneObject::Create(name);
        o->AddComponent<Engine::Canvas>()->drawOrder = order;
        // Anchors from 0 to 1 with no extra size: the rect fills the whole screen.
        o->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(1), Vector2(0.5f),
                                                     Vector2(0), Vector2(0)};
        return o;
    };
    Engine::SceneObject* hud = canvas("HUD", 10);
    // Drawn at 20 over the HUD's 10, so a popup made under it lies above both buttons.
    Engine::SceneObject* overlay = canvas("Popups", 20);
    overlay->AddComponent<Engine::InputShield>();
    auto* shielded = overlay->AddComponent<PopupsSpawner>();
    auto button = [&](const char* name, float x) {
        auto* o = Engine::SceneObject::Create(name, hud->GetTransform());
        // Anchored to the lower left corner with its size of 100 x 100 starting at (x, 1700). The
        // cog covers x 950 to 1050 and the arrow 800 to 900, which puts the taps at (1000, 1750)
        // and (850, 1750) in their centres.
        o->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(0), Vector2(0),
                                                     Vector2(x, 1700), Vector2(100, 100)};
        o->AddComponent<Engine::UiVisual>();
        auto* opener = o->AddComponent<PopupOpener>();
        // Sets by name the fields that a scene file would otherwise fill; a renamed field fails
        // here.
        EXPECT_TRUE(Testing::SetField(*opener, "_popup", popupTemplate));
        EXPECT_TRUE(Testing::SetField(*opener, "_spawner", Engine::Ref(shielded)));
        o->AddComponent<Engine::Button>()->Clicked() +=
            Engine::Delegate<>(opener, &PopupOpener::OpenPopup);
    };
    button("Cog", 950);
    button("Arrow", 800);
    const Vector2 cog(1000, 1750), arrow(850, 1750);

    using Engine::PointerRouter;
    struct Case {
        const char* name;
        void (*taps)(Vector2 first, Vector2 second);
        Vector2 second;
    };
    const Case cases[] = {
        {"one finger twice on the cog",
         [](Vector2 a, Vector2 b) {
             PointerRouter::Press(a);
             PointerRouter::Release(a);
             PointerRouter::Press(b);
             PointerRouter::Release(b);
         },
         cog},
        {"two fingers on the cog and the arrow",
         [](Vector2 a, Vector2 b) {
             // Both fingers are down before either lifts, so the two taps overlap, unlike the case
             // above, where the first is over before the second begins.
             PointerRouter::Press(a, 0);
             PointerRouter::Press(b, 1);
             PointerRouter::Release(a, 0);
             PointerRouter::Release(b, 1);
         },
         arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.taps(cog, c.second);
        Frame(0.02f);
        EXPECT_EQ(shielded->Popups().size(), 1u);
        // Closed, it lets the HUD be tapped again.
        for (const auto& popup : shielded->Popups()) {
            popup->CloseAndDestroySync();
        }
        // 0.4 s covers the fade and the wait for destruction. The next case needs a clear scene,
        // as a popup left over would block its taps.
        Frames(20, 0.02f);
        ASSERT_TRUE(shielded->IsSceneClear());
    }
    Engine::Screen::Reset();
}

}  // namespace
