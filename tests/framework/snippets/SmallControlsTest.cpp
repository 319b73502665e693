// The toggle, the foldout and the safe area.
#include "framework/snippets/SmallControls.h"

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "tests/framework/snippets/SnippetFixture.h"
#include "tests/support/ExpectRect.h"

namespace {

using Engine::Vector2;
using Zembrin::Tessel::UI::Foldout;
using Zembrin::Tessel::UI::SafeArea;
using Zembrin::Tessel::UI::SimpleToggle;

// The screen's size and safe area are static and outlive a test, so they are reset on both sides.
// Doing it in the destructor covers a test that stops early at a failed assertion.
class SmallControlsTest : public Testing::SnippetFixture {
protected:
    SmallControlsTest() { Engine::Screen::Reset(); }
    ~SmallControlsTest() override { Engine::Screen::Reset(); }
};

// Its file shows the on view, its state starts off: the off view shows,
// although the state never changed.
TEST_F(SmallControlsTest, AToggleStartingOffShowsItsOffView) {
    auto* object = Make("Toggle.json");
    auto* toggle = object->GetComponent<SimpleToggle>();
    EXPECT_FALSE(toggle->State().Value());
    EXPECT_FALSE(object->Find("On")->IsActive());
    EXPECT_TRUE(object->Find("Off")->IsActive());

    int changes = 0;
    // Subscribed after the toggle is made, so only later changes count: the two switches below
    // give 2.
    toggle->State().ValueChanged() += Engine::Delegate<bool>::Kept([&](bool) { ++changes; });
    toggle->SwitchState();
    EXPECT_TRUE(object->Find("On")->IsActive());
    EXPECT_FALSE(object->Find("Off")->IsActive());
    toggle->SwitchState();
    EXPECT_FALSE(toggle->State().Value());
    EXPECT_EQ(changes, 2);
    // Set from outside, it redraws too.
    toggle->State() = true;
    EXPECT_TRUE(object->Find("On")->IsActive());
}

TEST_F(SmallControlsTest, AFoldoutFoldsItsPartsOnceAndKeepsItsFirstLookUntilThen) {
    auto* object = Make("Foldout.json");
    auto* foldout = object->GetComponent<Foldout>();
    auto* arrow = object->Find("Arrow")->GetComponent<Engine::Image>();
    Engine::SceneObject* box = object->Find("Content/Box");
    EXPECT_FALSE(foldout->IsFolded());
    // The foldout does not apply its unfolded state when made. The box is off both here and after
    // the unfolding below; it is folding that turns it on.
    EXPECT_FALSE(box->IsActive());  // as its file gives it
    foldout->SetFoldedState(true);
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(arrow->sprite, "Circle");
    EXPECT_TRUE(foldout->Content()->IsFolded());
    // A mark that neither state draws: had the repeated call below redrawn the arrow, it would be
    // "Circle" again.
    arrow->sprite = "Square";
    foldout->SetFoldedState(true);  // already folded: nothing happens
    EXPECT_EQ(arrow->sprite, "Square");
    foldout->SwitchFoldedState();
    EXPECT_FALSE(box->IsActive());
    EXPECT_EQ(arrow->sprite, "Ring");
}

TEST_F(SmallControlsTest, TheSafeAreaFollowsTheScreensSafeArea) {
    auto* canvas = Engine::SceneObject::Create("HUD");
    canvas->AddComponent<Engine::Canvas>();
    auto* safe = Engine::SceneObject::Create("Safe Area", canvas->GetTransform());
    auto* rect = safe->AddComponent<Engine::UiRect>();
    // With no size of its own, the rect is exactly what its anchors span, so the anchors alone
    // carry the safe area.
    rect->layout.size = Vector2(0);
    auto* top =
        Engine::SceneObject::Create("Top", safe->GetTransform())->AddComponent<Engine::UiRect>();
    // A strip 100 high across the full width, hanging from the upper edge of its parent. Its place
    // on the screen shows where the safe area ends.
    top->layout = {Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1), Vector2(0), Vector2(0, 100)};

    // The whole screen: the whole parent.
    auto* area = safe->AddComponent<SafeArea>();
    // Checked without a frame in between: adding the component is enough to find the rect beside
    // it and fit it to the screen.
    EXPECT_EQ(area->SafeAreaRect(), rect);
    EXPECT_EQ(rect->layout.anchorLow, Vector2(0, 0));
    EXPECT_EQ(rect->layout.anchorHigh, Vector2(1, 1));
    Testing::ExpectRect(area->LastSafeArea(), {Vector2(0), Vector2(1080, 1920)}, 1e-3f);

    // A notch at the top; then turned, with the notch on the left.
    Engine::Screen::SetSafeArea({Vector2(0, 0), Vector2(1080, 1800)});
    // A changed safe area reaches the rect with the next frame.
    Frame();
    // The safe area starts at 0 and is 1800 high, so the strip's upper edge drops from 1920 to
    // 1800.
    EXPECT_NEAR(top->ScreenRect().Max().y, 1800.0f, 1e-2f);
    Engine::Screen::SetSize(Vector2(1920, 1080));
    Engine::Screen::SetSafeArea({Vector2(100, 0), Vector2(1820, 1080)});
    Frame();
    // Given as a corner and a size. The area is 1820 wide from x = 100 and reaches up to 1080, so
    // the strip begins at (100, 1080 - 100 = 980) and is 1820 x 100.
    Testing::ExpectRect(top->ScreenRect(), {Vector2(100, 980), Vector2(1820, 100)}, 1e-2f);
}

}  // namespace
