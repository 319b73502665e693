#include "engine/ui/PointerRouter.h"

#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiVisual.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Vector2;

// Writes down every pointer call it gets, with the object's name.
class Recorder : public Engine::Component, public Engine::PointerTarget {
public:
    std::vector<std::string>* log = nullptr;
    void OnPress(Engine::PointerEvent&) override { Note("down"); }
    void OnDrag(Engine::PointerEvent& d) override {
        Note("drag " + std::to_string(static_cast<int>(d.delta.x)));
    }
    void OnRelease(Engine::PointerEvent&) override { Note("up"); }
    void OnTap(Engine::PointerEvent&) override { Note("click"); }

private:
    void Note(const std::string& what) { log->push_back(Owner()->Name() + " " + what); }
};

class EventSystemTest : public Testing::EngineFixture {
protected:
    EventSystemTest() {
        Engine::Screen::Reset();  // 1080 x 1920: one canvas unit is one pixel
        hud = Canvas("HUD", 0);
    }
    ~EventSystemTest() override { Engine::Screen::Reset(); }

    Engine::SceneObject* Canvas(const char* name, int order) {
        auto* o = Engine::SceneObject::Create(name);
        o->AddComponent<Engine::Canvas>()->drawOrder = order;
        return o;
    }
    // A graphic covering [x, x + w] x [y, y + h] of the screen.
    template <class G = Engine::UiVisual>
    Engine::SceneObject* Box(const char* name, Engine::SceneObject* parent, float x, float y,
                             float w, float h, bool records = true) {
        auto* o = Engine::SceneObject::Create(name, parent->GetTransform());
        auto* r = o->AddComponent<Engine::UiRect>();
        r->layout = {Vector2(0), Vector2(0), Vector2(0), Vector2(x, y), Vector2(w, h)};
        o->AddComponent<G>();
        if (records) {
            o->AddComponent<Recorder>()->log = &calls;
        }
        return o;
    }
    void Tap(Vector2 p) {
        Engine::PointerRouter::Press(p);
        Engine::PointerRouter::Release(p);
        Frame();
    }
    std::string Hit(Vector2 p) {
        auto* g = Engine::PointerRouter::HitTest(p);
        return g ? g->Owner()->Name() : "nothing";
    }

    Engine::PointerRouter& events = runtime->GetPointers();
    Engine::SceneObject* hud = nullptr;
    std::vector<std::string> calls;
};

TEST_F(EventSystemTest, TheTopmostElementThatTakesInputIsHit) {
    Box("Back", hud, 0, 0, 500, 500);
    Box("Front", hud, 100, 100, 100, 100);  // later sibling: drawn over Back
    auto* popup = Canvas("Popup", 10);
    Box("Dialog", popup, 300, 300, 300, 300);
    auto* under = Canvas("Under", -5);
    Box("Floor", under, 0, 0, 1080, 1920);

    EXPECT_EQ(Hit({150, 150}), "Front");
    EXPECT_EQ(Hit({50, 50}), "Back");
    EXPECT_EQ(Hit({400, 400}), "Dialog");  // higher drawing order wins whatever the siblings
    EXPECT_EQ(Hit({900, 1500}), "Floor");
    // A switched-off canvas takes nothing.
    popup->GetComponent<Engine::Canvas>()->SetEnabled(false);
    EXPECT_EQ(Hit({400, 400}), "Back");
    popup->GetComponent<Engine::Canvas>()->SetEnabled(true);

    // A group that does not block input lets the pointer through to what is below.
    auto* group = popup->AddComponent<Engine::UiGroup>();
    group->blocksInput = false;
    EXPECT_EQ(Hit({400, 400}), "Back");
    group->blocksInput = true;
    popup->FindInTree<Engine::UiVisual>()->takesPointer = false;
    EXPECT_EQ(Hit({400, 400}), "Back");

    // An input blocker takes the pointer and hands it to nobody.
    Box<Engine::InputBlocker>("Blocker", Canvas("Shield", 20), 0, 0, 1080, 1920, false);
    EXPECT_EQ(Hit({150, 150}), "Blocker");
    Tap({150, 150});
    EXPECT_TRUE(calls.empty());
}

// The parts a walk sees are kept per object, so every change to its
// component list must show at once; a switched-off graphic keeps its place as
// the object's first one.
TEST_F(EventSystemTest, TheHitTestFollowsComponentsAddedSwitchedOffAndDestroyed) {
    auto* box = Box("Box", hud, 0, 0, 200, 200, false);
    auto* first = box->GetComponent<Engine::UiVisual>();
    Engine::UiVisual* second = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        Engine::UiVisual* const* hit;  // null: nothing is hit
    };
    const Step steps[] = {
        {"as built", [] {}, &first},
        {"first off", [&] { first->SetEnabled(false); }, nullptr},
        {"a second one added", [&] { second = box->AddComponent<Engine::UiVisual>(); }, nullptr},
        {"first on again", [&] { first->SetEnabled(true); }, &first},
        {"first destroyed", [&] { Engine::Object::DestroyNow(first); }, &second},
        {"rectangle destroyed",
         [&] { Engine::Object::DestroyNow(box->GetComponent<Engine::UiRect>()); }, nullptr},
        {"rectangle added back",
         [&] {
             box->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(0), Vector2(0),
                                                            Vector2(0), Vector2(200)};
         },
         &second},
        {"a switched-off canvas added",
         [&] { box->AddComponent<Engine::Canvas>()->SetEnabled(false); }, nullptr},
        {"its canvas destroyed",
         [&] { Engine::Object::DestroyNow(box->GetComponent<Engine::Canvas>()); }, &second},
        {"second destroyed", [&] { Engine::Object::DestroyNow(second); }, nullptr},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Engine::PointerRouter::HitTest({100, 100}), step.hit ? *step.hit : nullptr)
            << step.what;
    }
}

TEST_F(EventSystemTest, DownDragUpAndClickGoToWhatTookThePress) {
    auto* button = Box("Button", hud, 100, 100, 200, 100);
    Box("Label", button, 10, 10, 50, 50, false);  // a press on the label is the button's
    Engine::PointerRouter::Press({120, 120});
    Frame();
    EXPECT_TRUE(Engine::PointerRouter::IsTouching());
    Engine::PointerRouter::Move({150, 120});
    Engine::PointerRouter::Move({900, 120});  // drags follow the press off the button
    Engine::PointerRouter::Move({250, 120});
    Engine::PointerRouter::Release({250, 120});
    Frame();
    EXPECT_FALSE(Engine::PointerRouter::IsTouching());
    EXPECT_EQ(calls, (std::vector<std::string>{"Button down", "Button drag 30", "Button drag 750",
                                               "Button drag -650", "Button up", "Button click"}));

    // Lifted elsewhere: up, but no click. Hovering without a press sends nothing.
    calls.clear();
    Engine::PointerRouter::Move({150, 150});
    Engine::PointerRouter::Press({150, 150});
    Engine::PointerRouter::Release({900, 900});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Button down", "Button up"}));
}

TEST_F(EventSystemTest, APressedElementDestroyedBeforeTheUpHearsOneReleaseAsItGoes) {
    auto* button = Box("Button", hud, 0, 0, 200, 200);
    Engine::PointerRouter::Press({50, 50});
    Frame();
    Engine::Object::Destroy(button);
    Frame();
    Engine::PointerRouter::Move({60, 50});
    Engine::PointerRouter::Release({60, 50});
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Button down", "Button up"}));
    EXPECT_FALSE(Engine::PointerRouter::IsTouching());
}

TEST_F(EventSystemTest, PointersAreTrackedApart) {
    Box("Left", hud, 0, 0, 400, 400);
    Box("Right", hud, 600, 0, 400, 400);
    Engine::PointerRouter::Press({100, 100}, 1);
    Engine::PointerRouter::Press({700, 100}, 2);
    Engine::PointerRouter::Release({700, 100}, 2);
    Frame();
    EXPECT_TRUE(Engine::PointerRouter::IsTouching());  // finger 1 is still down
    Engine::PointerRouter::Release({100, 100}, 1);
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Left down", "Right down", "Right up", "Right click",
                                               "Left up", "Left click"}));
}

}  // namespace

namespace {

TEST_F(EventSystemTest, AButtonClicksOnlyWhileItAndItsGroupsAreInteractable) {
    auto* panel = Engine::SceneObject::Create("Panel", hud->GetTransform());
    auto* group = panel->AddComponent<Engine::UiGroup>();
    auto* object = Box("Buy", panel, 100, 100, 300, 120, false);
    auto* button = object->AddComponent<Engine::Button>();
    int clicks = 0;
    auto count = Engine::Delegate<>::Kept([&] { ++clicks; });
    button->Clicked() += count;

    Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    Tap({200, 150});
    button->interactable = true;
    group->interactable = false;  // the whole panel is greyed out
    Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    Tap({200, 150});
    Tap({600, 150});  // beside it
    EXPECT_EQ(clicks, 2);
}

// What holds a press and stops mid-drag lets go once: one release, no
// drags or tap after it, whatever the finger does.
TEST_F(EventSystemTest, APressedTargetThatStopsMidDragGetsOneRelease) {
    struct Case {
        const char* how;
        std::function<void(Engine::SceneObject*)> stop;
    };
    const Case cases[] = {
        {"deactivated", [](Engine::SceneObject* o) { o->SetActive(false); }},
        {"disabled",
         [](Engine::SceneObject* o) { o->GetComponent<Recorder>()->SetEnabled(false); }},
        {"destroyed", [](Engine::SceneObject* o) { Engine::Object::DestroyNow(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        calls.clear();
        auto* pad = Box("Pad", hud, 0, 0, 400, 400);
        const Engine::Ref<Engine::SceneObject> padRef(pad);
        Engine::PointerRouter::Press({100, 100});
        Engine::PointerRouter::Move({110, 100});
        Frame();
        c.stop(pad);
        Engine::PointerRouter::Move({130, 100});
        Engine::PointerRouter::Release({130, 100});
        Frame();
        EXPECT_EQ(calls, (std::vector<std::string>{"Pad down", "Pad drag 10", "Pad up"}));
        EXPECT_FALSE(Engine::PointerRouter::IsTouching());
        Engine::Object::DestroyNow(padRef.Get());  // null when already gone
    }
}

// A click handler that throws is logged against its button and the game
// goes on: the next tap on it and taps elsewhere still arrive.
TEST_F(EventSystemTest, AThrowingClickHandlerIsLoggedAndTheFrameGoesOn) {
    auto* object = Box("Shop", hud, 100, 100, 300, 120, false);
    auto* button = object->AddComponent<Engine::Button>();
    int clicks = 0;
    auto fail = Engine::Delegate<>::Kept([&] {
        ++clicks;
        throw Engine::InvalidOperation("Bad boy");
    });
    button->Clicked() += fail;
    Box("Pad", hud, 600, 100, 200, 200);

    Engine::PointerRouter::Press({200, 150});
    Engine::PointerRouter::Release({200, 150});
    Engine::PointerRouter::Press({700, 150});  // queued behind the failing tap
    Engine::PointerRouter::Release({700, 150});
    Frame();
    Tap({200, 150});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pad down", "Pad up", "Pad click"}));
    ASSERT_EQ(log.Sink().Count(Engine::LogLevel::Exception), 2u);
    const Engine::LogEntry& entry = log.Entries().back();
    EXPECT_EQ(entry.text, "InvalidOperation: Bad boy");
    EXPECT_EQ(entry.context, button);
}

// The popups' canvas lies over the HUD: while a popup on it is shown and
// blocks input, taps beside the popup reach nothing beneath; the popup's
// own parts still take them. A popup fading out or gone lets them through.
TEST_F(EventSystemTest, AShieldedOverlayBlocksWhatIsBeneathWhileAChildIsShown) {
    Box("Shop", hud, 0, 0, 300, 300);
    auto* overlay = Canvas("Popups", 20);
    overlay->AddComponent<Engine::UiRect>();
    overlay->AddComponent<Engine::InputShield>();
    auto* popup = Engine::SceneObject::Create("Settings", overlay->GetTransform());
    popup->AddComponent<Engine::UiRect>()->layout = {Vector2(0), Vector2(1), Vector2(0.5f),
                                                     Vector2(0), Vector2(0)};
    auto* group = popup->AddComponent<Engine::UiGroup>();
    Box("Close", popup, 500, 500, 100, 100);

    struct Case {
        const char* state;
        bool active;
        bool blocks;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"shown", true, true, {"Close down", "Close up", "Close click"}},
        {"fading out", true, false, {"Shop down", "Shop up", "Shop click"}},
        {"closed", false, true, {"Shop down", "Shop up", "Shop click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        popup->SetActive(c.active);
        group->blocksInput = c.blocks;
        calls.clear();
        Tap({100, 100});
        Tap({550, 550});
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
