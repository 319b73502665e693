// Panels show and hide by fading their UI group; the order of their
// events and steps, and what happens when one transition replaces another.
#include "framework/snippets/Panels.h"

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/tween/Tween.h"
#include "tests/framework/snippets/SnippetFixture.h"

namespace {

using Testing::Events;
using Zembrin::Tessel::UI::Panel;

class PanelTest : public Testing::SnippetFixture {
protected:
    PanelTest() {
        object = Make("Panel.json");
        panel = object->GetComponent<Panel>();
        group = object->GetComponent<Engine::UiGroup>();
        panel->Showing() += Note("Showing");
        panel->Shown() += Note("Shown");
        panel->Hiding() += Note("Hiding");
        panel->Hidden() += Note("Hidden");
    }
    // Frames of 0.1 s.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 10.0f + 0.5f), 0.1f); }
    void ExpectOpen() {
        EXPECT_TRUE(object->IsActive());
        EXPECT_FLOAT_EQ(group->alpha, 1.0f);
        EXPECT_TRUE(group->blocksInput);
        EXPECT_TRUE(group->interactable);
    }
    void ExpectClosed() {
        EXPECT_FALSE(object->IsActive());
        EXPECT_FLOAT_EQ(group->alpha, 0.0f);
        EXPECT_FALSE(group->blocksInput);
        EXPECT_FALSE(group->interactable);
    }

    Engine::SceneObject* object = nullptr;
    Panel* panel = nullptr;
    Engine::UiGroup* group = nullptr;
};

TEST_F(PanelTest, ImmediateShowAndHideAreDoneBeforeTheyReturn) {
    EXPECT_FALSE(panel->IsShown());  // whatever its object looks like
    panel->ShowImmediately();
    EXPECT_EQ(events, (Events{"Showing", "entering", "entered", "Shown"}));
    EXPECT_TRUE(panel->IsShown());
    ExpectOpen();
    events.clear();
    panel->HideImmediately();
    EXPECT_EQ(events, (Events{"Hiding", "exiting", "exited", "Hidden"}));
    EXPECT_FALSE(panel->IsShown());
    ExpectClosed();
}

TEST_F(PanelTest, AShowActivatesFirstAndAHideDeactivatesOnlyAfterItsFade) {
    panel->HideImmediately();
    events.clear();
    auto show = panel->Show();
    EXPECT_TRUE(object->IsActive());  // before the fade starts
    EXPECT_TRUE(group->blocksInput);  // and so is input
    EXPECT_TRUE(group->interactable);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    Seconds(0.1f);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_FALSE(panel->IsShown());  // until its end
    Seconds(0.4f);
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_TRUE(panel->IsShown());
    ExpectOpen();

    auto hide = panel->Hide();
    EXPECT_FALSE(group->interactable);  // input goes at once
    EXPECT_FALSE(group->blocksInput);
    Seconds(0.1f);
    Seconds(0.3f);
    EXPECT_TRUE(object->IsActive());
    EXPECT_TRUE(panel->IsShown());
    Seconds(0.1f);
    ExpectClosed();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(events, (Events{"Showing", "entering", "entered", "Shown", "Hiding", "exiting",
                              "exited", "Hidden"}));
}

// The replaced transition jumps to its end and still runs its last steps
// then; the replacing one ends the way it was asked.
TEST_F(PanelTest, AShowDuringAHideAndAHideDuringAShowBothFinish) {
    struct Case {
        const char* name;
        bool startShown;
        Events events;
    };
    const Case cases[] = {
        {"hide during show",
         false,
         {"Showing", "entering", "Hiding", "exiting", "entered", "Shown", "exited", "Hidden"}},
        {"show during hide",
         true,
         {"Hiding", "exiting", "Showing", "entering", "exited", "Hidden", "entered", "Shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.startShown ? panel->ShowImmediately() : panel->HideImmediately();
        events.clear();
        auto first = c.startShown ? panel->Hide() : panel->Show();
        Seconds(0.2f);
        auto second = c.startShown ? panel->Show() : panel->Hide();
        EXPECT_TRUE(first.IsCompleted());
        EXPECT_EQ(panel->IsShown(), !c.startShown);  // the first one's end has run
        EXPECT_FLOAT_EQ(group->alpha, c.startShown ? 0.0f : 1.0f);
        EXPECT_TRUE(object->IsActive());  // a show brings it back at once
        Seconds(0.5f);
        EXPECT_TRUE(second.IsCompleted());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(panel->IsShown(), c.startShown);
        c.startShown ? ExpectOpen() : ExpectClosed();
        EXPECT_FALSE(panel->CurrentAnimation().IsActive());
    }
}

// The late end of a replaced show begins another show (a handler of its
// Shown does): that newer one is what the panel holds and finishes, and no
// second fade runs beside it.
TEST_F(PanelTest, ATransitionBegunFromAReplacedOnesEndIsTheOneThatStands) {
    panel->HideImmediately();
    events.clear();
    Engine::Task<> again;
    bool once = true;
    panel->Shown() += Engine::Delegate<>::Kept([&] {
        if (std::exchange(once, false)) {
            again = panel->Show();
        }
    });
    auto show = panel->Show();
    Seconds(0.2f);
    auto hide = panel->Hide();
    EXPECT_TRUE(panel->CurrentAnimation().IsActive());
    EXPECT_EQ(runtime->GetTweener().ActiveCount(), 1u);
    EXPECT_TRUE(hide.IsCompleted());
    Seconds(0.5f);
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_EQ(events, (Events{"Showing", "entering", "Hiding", "exiting", "entered", "Shown",
                              "Showing", "entering", "exited", "Hidden", "entered", "Shown"}));
    EXPECT_TRUE(panel->IsShown());
    ExpectOpen();
    EXPECT_FALSE(panel->CurrentAnimation().IsActive());
}

TEST_F(PanelTest, SetVisibilityCallsItsCallbackAtTheVeryEnd) {
    panel->ShowImmediately();
    events.clear();
    auto hide = panel->SetVisibility(false, false, [&] { events.push_back("callback"); });
    Seconds(0.4f);
    EXPECT_EQ(events, (Events{"Hiding", "exiting"}));
    Seconds(0.1f);
    EXPECT_EQ(events, (Events{"Hiding", "exiting", "exited", "Hidden", "callback"}));
    events.clear();
    auto show = panel->SetVisibility(true, true, [&] { events.push_back("callback"); });
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_EQ(events, (Events{"Showing", "entering", "entered", "Shown", "callback"}));
}

TEST_F(PanelTest, AShowTimeOfZeroShowsAtOnce) {
    auto* instant = Make("InstantPanel.json")->GetComponent<Panel>();
    auto show = instant->Show();
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_TRUE(instant->IsShown());
    EXPECT_TRUE(instant->Owner()->IsActive());
    EXPECT_FLOAT_EQ(instant->RelatedUiGroup()->alpha, 1.0f);
}

TEST_F(PanelTest, WithoutAUiGroupATransitionFails) {
    auto* bare = Engine::SceneObject::Create("Bare")->AddComponent<Panel>();
    bare->Showing() += Note("Showing");
    auto show = bare->Show();
    ASSERT_TRUE(show.IsFaulted());
    EXPECT_THROW(show.Result(), Engine::NullReference);
    EXPECT_EQ(events, (Events{"Showing"}));
    EXPECT_FALSE(bare->IsShown());
}

// A panel destroyed mid-fade takes its transition with it: whoever waits
// on it is cancelled, and nothing runs on a panel that is gone.
TEST_F(PanelTest, APanelDestroyedMidFadeCancelsTheWaitOnIt) {
    panel->HideImmediately();
    events.clear();
    bool cancelled = false;
    auto caller = [](Panel* p, bool& cancelled) -> Engine::Task<> {
        try {
            co_await p->Show();
        } catch (const Engine::FlowCancelled&) {
            cancelled = true;
        }
    }(panel, cancelled);
    Seconds(0.2f);
    Engine::Object::Destroy(object);
    Seconds(1.0f);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(events, (Events{"Showing", "entering"}));
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
