// Lines of children, masks that clip drawing and the pointer, and scroll
// views whose content stays inside them.
#include "engine/ui/Arrange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiBatcher.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ExpectRect.h"

namespace {

using Engine::Rect;
using Engine::SceneObject;
using Engine::TextAlign;
using Engine::UiRect;
using Engine::Vector2;

// Both ends of a test's life reset the screen, since its size is static state that tests share.
// Derived classes and tests hang their objects under `canvas`, a root canvas at a scale of one, so
// the numbers below are canvas units and pixels alike.
class ArrangeTest : public Testing::EngineFixture {
protected:
    ArrangeTest() {
        Engine::Screen::Reset();  // 1080 x 1920: one canvas unit is one pixel
        canvas = SceneObject::Create("HUD");
        canvas->AddComponent<Engine::Canvas>();
    }
    ~ArrangeTest() override { Engine::Screen::Reset(); }

    // A rectangle of `size` with its bottom left at `at` of its parent.
    static UiRect* Place(SceneObject* o, Vector2 at, Vector2 size) {
        auto* r = o->AddComponent<UiRect>();
        // The fields run low anchor, high anchor, pivot, position, size. With both anchors on one
        // point `size` is the whole size, and with the pivot at zero `at` is where the bottom left
        // corner goes.
        r->layout = {Vector2(0), Vector2(0), Vector2(0), at, size};
        return r;
    }
    // Puts the child at its parent's bottom left; under a line layout that position is just a
    // start, which the layout replaces in the next frame.
    SceneObject* Child(SceneObject* parent, const char* name, Vector2 size) {
        auto* o = SceneObject::Create(name, parent->GetTransform());
        Place(o, Vector2(0), size);
        return o;
    }

    SceneObject* canvas = nullptr;
};

// One arrangement and its outcome: `set` adjusts a fresh layout, `children` holds the expected
// rectangles in child order, and `ownSize` the line's own size afterwards, which stays 400 x 300
// unless the case fits the line to its content.
struct LineCase {
    const char* name;
    bool column;
    std::function<void(Engine::LineLayout&)> set;
    std::vector<Rect> children;  // in canvas units
    Vector2 ownSize{400, 300};
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineLayoutTest : public ArrangeTest, public ::testing::WithParamInterface<LineCase> {};

// The line's rectangle is 400 x 300 at (100, 100); its children are
// 100 x 50, 60 x 40 and 100 x 50.
TEST_P(LineLayoutTest, ChildrenStandInLine) {
    const LineCase& c = GetParam();
    auto* line = SceneObject::Create("Line", canvas->GetTransform());
    Place(line, Vector2(100, 100), Vector2(400, 300));
    // The two branches yield different pointer types, so one is cast to the shared base and the
    // other converts to it.
    Engine::LineLayout* layout =
        c.column ? static_cast<Engine::LineLayout*>(line->AddComponent<Engine::ColumnLayout>())
                 : line->AddComponent<Engine::RowLayout>();
    c.set(*layout);
    std::vector<UiRect*> children;
    for (Vector2 size : {Vector2(100, 50), Vector2(60, 40), Vector2(100, 50)}) {
        children.push_back(Child(line, "c", size)->GetComponent<UiRect>());
    }
    // An inactive child must take neither a place nor spacing. Were it counted, the row that
    // shares its length would give each child (400 - 3 * 20) / 4 = 85 instead of 120.
    SceneObject::Create("hidden", line->GetTransform())->SetActive(false);
    Frame();
    // Stops the test here on a mismatch, as the loop would otherwise index past the end of the
    // expected rectangles.
    ASSERT_EQ(children.size(), c.children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        Testing::ExpectRect(children[i]->CanvasRect(), c.children[i], 1e-3f);
    }
    Testing::ExpectRect(line->GetComponent<UiRect>()->CanvasRect(),
                        Rect{Vector2(100, 100), c.ownSize}, 1e-3f);
}

// A column fills downwards from the line's top at 100 + 300 = 400. In the centred case the
// children take 140 of the 300, leaving 80 above, so the first has its bottom at 400 - 80 - 50 =
// 270; across, it starts at 100 + (400 - 100) / 2 = 250.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineLayoutTest,
    ::testing::Values(LineCase{"ColumnFromTheTopWithSpacingAndPadding",
                               true,
                               [](auto& l) {
                                   // The first child's bottom is 400 - 5 - 50 = 345, the next 345
                                   // - 10 - 40 = 295, the last 295 - 10 - 50 = 235. The left
                                   // padding moves x from 100 to 120.
                                   l.spacing = 10;
                                   l.padLeft = 20;
                                   l.padTop = 5;
                               },
                               {Rect{{120, 345}, {100, 50}}, Rect{{120, 295}, {60, 40}},
                                Rect{{120, 235}, {100, 50}}}},
                      LineCase{"ColumnCentred",
                               true,
                               [](auto& l) { l.align = TextAlign::Center; },
                               {Rect{{250, 270}, {100, 50}}, Rect{{270, 230}, {60, 40}},
                                Rect{{250, 180}, {100, 50}}}},
                      LineCase{"ColumnFillingItsWidthAndFittingItsChildren",
                               true,
                               [](auto& l) {
                                   // The line shrinks to 50 + 40 + 50 + 10 = 150 high. Its pivot
                                   // is at the bottom, so it keeps y = 100 and its top drops to
                                   // 250; the padding leaves the last child at 110.
                                   l.fitCross = true;
                                   l.fitContent = true;
                                   l.padBottom = 10;
                               },
                               {Rect{{100, 200}, {400, 50}}, Rect{{100, 160}, {400, 40}},
                                Rect{{100, 110}, {400, 50}}},
                               Vector2(400, 150)},
                      LineCase{"RowFromTheRightAtTheBottom",
                               false,
                               [](auto& l) {
                                   // Aligning to the right moves the block but keeps the child
                                   // order: 100 + 60 + 100 and two gaps of 5 make 270, so the
                                   // first child starts at 500 - 270 = 230.
                                   l.align = TextAlign::BottomRight;
                                   l.spacing = 5;
                               },
                               {Rect{{230, 100}, {100, 50}}, Rect{{335, 100}, {60, 40}},
                                Rect{{400, 100}, {100, 50}}}},
                      LineCase{"RowSharingItsLength",
                               false,
                               [](auto& l) {
                                   // Two gaps leave 400 - 40 = 360 to share, so each child is 120
                                   // wide whatever its own width, and as high as the line.
                                   l.fitMain = true;
                                   l.fitCross = true;
                                   l.spacing = 20;
                               },
                               {Rect{{100, 100}, {120, 300}}, Rect{{240, 100}, {120, 300}},
                                Rect{{380, 100}, {120, 300}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A masked panel: what is under it draws in a list of its own, clipped to
// the panel, and takes the pointer only inside it.
TEST_F(ArrangeTest, AMaskClipsDrawingAndThePointer) {
    runtime->SetUiMeshWithoutDisplay(true);  // the clip lists are what is looked at
    auto* outside = Child(canvas, "Outside", Vector2(50, 50));
    outside->AddComponent<Engine::Image>();
    auto* panel = SceneObject::Create("Panel", canvas->GetTransform());
    Place(panel, Vector2(100, 100), Vector2(200, 200));
    panel->AddComponent<Engine::RectMask>();
    auto* wide = SceneObject::Create("Wide", panel->GetTransform());
    // Spans x from 100 to 700 on the canvas while the panel ends at 300, so a point at x = 500
    // lies in the image but outside the mask.
    Place(wide, Vector2(0, 0), Vector2(600, 100));
    wide->AddComponent<Engine::Image>();
    Frame();

    const Engine::UiBatcher& ui = runtime->GetUi();
    // "Outside" is not under the mask and goes into the first, unclipped list; the mask starts the
    // second.
    ASSERT_EQ(ui.Lists().size(), 2u);
    EXPECT_FALSE(ui.Lists()[0].clipped);
    EXPECT_TRUE(ui.Lists()[1].clipped);
    Testing::ExpectRect(ui.Lists()[1].clip, Rect{{100, 100}, {200, 200}}, 1e-3f);

    // A miss gives a null pointer, which is turned into a name so that both outcomes compare as
    // strings.
    auto hit = [](Vector2 p) {
        auto* v = Engine::PointerRouter::HitTest(p);
        return v ? v->Owner()->Name() : std::string("nothing");
    };
    EXPECT_EQ(hit({150, 150}), "Wide");
    EXPECT_EQ(hit({500, 150}), "nothing");  // drawn there without the mask, clipped away
    // No frame runs before the next hit test: switching the mask off counts for the pointer at
    // once.
    panel->GetComponent<Engine::RectMask>()->SetEnabled(false);
    EXPECT_EQ(hit({500, 150}), "Wide");
}

// A 300-high viewport over 800 of content in a column, scrolled by fingers
// on a button in it and kept inside the viewport's edges.
TEST_F(ArrangeTest, AScrollViewKeepsItsContentInsideAndButtonsPassDragsOn) {
    auto* view = SceneObject::Create("View", canvas->GetTransform());
    Place(view, Vector2(100, 100), Vector2(400, 300));
    view->AddComponent<Engine::Image>();
    view->AddComponent<Engine::RectMask>();
    auto* scroll = view->AddComponent<Engine::ScrollView>();
    auto* content = SceneObject::Create("Content", view->GetTransform());
    auto* contentRect = content->AddComponent<UiRect>();
    // Stretched across the view and hung from its top edge, 800 high: the content spans y from 400
    // down to -400, so it can travel 800 - 300 = 500.
    contentRect->layout = {Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1), Vector2(0),
                           Vector2(0, 800)};
    scroll->content = contentRect;
    auto* button = Child(content, "Button", Vector2(100, 100));
    // `Child` pins to the bottom left, which would put the button at y = -400, out of view. Pinned
    // to the content's top left it covers (100, 300) to (200, 400), under the press below.
    button->GetComponent<UiRect>()->layout.anchorLow = Vector2(0, 1);
    button->GetComponent<UiRect>()->layout.anchorHigh = Vector2(0, 1);
    button->GetComponent<UiRect>()->layout.pivot = Vector2(0, 1);
    button->AddComponent<Engine::Image>();
    int clicks = 0;
    button->AddComponent<Engine::Button>()->Clicked() +=
        Engine::Delegate<>::Kept([&] { ++clicks; });
    Frame();
    auto top = [&] { return contentRect->CanvasRect().Max().y; };
    EXPECT_FLOAT_EQ(top(), 400.0f);

    Engine::PointerRouter::Press({150, 350});  // on the button
    Engine::PointerRouter::Move({150, 550});   // 200 up
    Frame();
    EXPECT_FLOAT_EQ(top(), 600.0f);
    // Following the finger would lift the top to 1600; the travel of 500 ends it at 900, with the
    // content's bottom on the viewport's.
    Engine::PointerRouter::Move({150, 1550});  // far past the end: the bottom stops
    Engine::PointerRouter::Release({150, 1550});
    Frame();
    EXPECT_FLOAT_EQ(contentRect->CanvasRect().min.y, 100.0f);
    // The press became a drag, so letting go does not count as a click.
    EXPECT_EQ(clicks, 0);

    scroll->ScrollBy(Vector2(0, -5000));  // back past the top: the top stops
    EXPECT_FLOAT_EQ(top(), 400.0f);
    // Content of 100 in a viewport of 300 has no travel, so a scroll either way must leave it at
    // the top edge.
    contentRect->layout.size.y = 100;  // shorter than the viewport: rests at the top
    scroll->ScrollBy(Vector2(0, 50));
    EXPECT_FLOAT_EQ(top(), 400.0f);
}

// Without a display nobody draws: no frame gathers a mesh, while the layout
// and the pointer's hits are there all the same.
TEST_F(ArrangeTest, WithoutADisplayNoMeshIsGatheredYetLayoutAndHitsStand) {
    auto* button = SceneObject::Create("Button", canvas->GetTransform());
    UiRect* rect = Place(button, Vector2(100, 200), Vector2(300, 80));
    button->AddComponent<Engine::Image>();
    Frame();
    EXPECT_EQ(runtime->GetUi().Mesh().Size(), 0u);
    Testing::ExpectRect(rect->ScreenRect(), Rect{{100, 200}, {300, 80}}, 1e-3f);
    auto* hit = Engine::PointerRouter::HitTest({150, 230});
    // A miss compares as null and fails the check instead of crashing the test.
    EXPECT_EQ(hit ? hit->Owner() : nullptr, button);
    // The scene is unchanged; the next frame alone gathers the mesh once this is set.
    runtime->SetUiMeshWithoutDisplay(true);
    Frame();
    EXPECT_GT(runtime->GetUi().Mesh().Size(), 0u);
}

}  // namespace
