/*
 * Checks how a canvas turns the screen's size into its own units, how a canvas inside another
 * settles its scale and drawing order, and how nested groups combine alpha and flags. The tests
 * build small trees, parent before child, then set fields and read the results directly. No frame
 * is run in between, so the values must follow a change at once. The screen's size is static
 * state, which the fixture resets around each test.
 */
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ExpectRect.h"

namespace {

using Engine::Rect;
using Engine::UiRect;
using Engine::Vector2;

class CanvasTest : public Testing::EngineFixture {
protected:
    CanvasTest() { Engine::Screen::Reset(); }
    ~CanvasTest() override { Engine::Screen::Reset(); }

    // Without a parent the object becomes a root of the scene.
    Engine::SceneObject* Make(const char* name, Engine::SceneObject* parent = nullptr) {
        return Engine::SceneObject::Create(name, parent ? parent->GetTransform() : nullptr);
    }
    UiRect* Rectangle(Engine::SceneObject* o, Engine::RectLayout layout) {
        auto* r = o->AddComponent<UiRect>();
        r->layout = layout;
        return r;
    }
};

void ExpectRect(const Rect& got, const Rect& want) {
    Testing::ExpectRect(got, want, 1e-2f);
}

TEST_F(CanvasTest, RectanglesNestInsideTheCanvasAndScaleToTheScreen) {
    Engine::Screen::SetSize(Vector2(540, 960));  // half the reference size
    auto* canvasObject = Make("HUD");
    auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
    Rectangle(canvasObject, {});  // a root canvas covers the screen whatever this says
    auto* bar = Make("Top bar", canvasObject);
    // Stretched across and hung from the top, the bar covers y from 1720 to 1920 in canvas units.
    Rectangle(bar, {Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1), Vector2(0), Vector2(0, 200)});
    auto* coins = Make("Coins", bar);
    // The anchor is the middle of the bar's left edge, (0, 1820). The pivot, at the left middle
    // too, lands 40 to its right, so the bottom is 1820 - 50 = 1770. On screen these numbers are
    // halved.
    auto* coinsRect = Rectangle(coins, {Vector2(0, 0.5f), Vector2(0, 0.5f), Vector2(0, 0.5f),
                                        Vector2(40, 0), Vector2(300, 100)});

    EXPECT_FLOAT_EQ(canvas->PixelsPerUnit(), 0.5f);
    ExpectRect(canvas->Area(), {Vector2(0), Vector2(1080, 1920)});
    ExpectRect(coinsRect->CanvasRect(), {Vector2(40, 1770), Vector2(300, 100)});
    ExpectRect(coinsRect->ScreenRect(), {Vector2(20, 885), Vector2(150, 50)});
    EXPECT_EQ(coinsRect->GetCanvas(), canvas);

    // A taller phone: the canvas grows in height, the bar stays at the top.
    Engine::Screen::SetSize(Vector2(1080, 2400));
    // The width asks for a scale of 1 and the height for 1.25; the blend halfway between them is
    // the square root of their product, about 1.118.
    EXPECT_NEAR(canvas->PixelsPerUnit(), std::sqrt(2400.0f / 1920.0f), 1e-5f);
    // The coins are 100 high in the middle of a 200-high bar, which leaves 50 between their top
    // and the canvas's.
    EXPECT_NEAR(coinsRect->CanvasRect().Max().y + 50, canvas->Area().Max().y, 1e-2f);
}

TEST_F(CanvasTest, NestedCanvasesDrawInTheirParentsOrderUnlessTheyOverride) {
    auto* root = Make("Root");
    auto* rootCanvas = root->AddComponent<Engine::Canvas>();
    rootCanvas->drawOrder = 5;
    auto* inner = Make("Popup", root)->AddComponent<Engine::Canvas>();
    inner->drawOrder = 20;
    // Were this used, the inner canvas would have a scale about a hundred times the root's.
    inner->designSize = Vector2(10, 10);  // only the root's counts
    EXPECT_EQ(inner->DrawingOrder(), 5);
    EXPECT_FALSE(inner->IsRootCanvas());
    EXPECT_FLOAT_EQ(inner->PixelsPerUnit(), rootCanvas->PixelsPerUnit());
    inner->ownDrawOrder = true;
    EXPECT_EQ(inner->DrawingOrder(), 20);
}

TEST_F(CanvasTest, GroupsMultiplyAlphaAndCombineTheirFlags) {
    auto* panel = Make("Panel");
    auto* outer = panel->AddComponent<Engine::UiGroup>();
    outer->alpha = 0.5f;
    auto* row = Make("Row", panel);
    auto* middle = row->AddComponent<Engine::UiGroup>();
    middle->alpha = 0.5f;
    auto* button = Make("Button", row);

    auto effect = Engine::EffectOfGroups(*button);
    EXPECT_FLOAT_EQ(effect.alpha, 0.25f);
    EXPECT_TRUE(effect.interactable);
    EXPECT_TRUE(effect.blocksInput);

    // Each flag is cleared in a different group, so both must be gathered on the way up.
    outer->interactable = false;
    middle->blocksInput = false;
    effect = Engine::EffectOfGroups(*button);
    EXPECT_FALSE(effect.interactable);
    EXPECT_FALSE(effect.blocksInput);

    // A group that ignores its parents shields what is under it.
    middle->ignoreParents = true;
    effect = Engine::EffectOfGroups(*button);
    // The middle group's own 0.5 and cleared flag stay, while the outer group's alpha and flag no
    // longer reach the button.
    EXPECT_FLOAT_EQ(effect.alpha, 0.5f);
    EXPECT_TRUE(effect.interactable);
    EXPECT_FALSE(effect.blocksInput);

    // A switched-off group has no say.
    middle->SetEnabled(false);
    effect = Engine::EffectOfGroups(*button);
    // Now the 0.5 is the outer group's. The alpha alone could not tell the two apart; the
    // interactable flag does, showing that a disabled group no longer shields.
    EXPECT_FLOAT_EQ(effect.alpha, 0.5f);
    EXPECT_FALSE(effect.interactable);
}

}  // namespace
