// What the interface draws: texts laid out in the font's atlas, images
// plain, sliced and filled, and the batcher that gathers every canvas into
// the frame's few draw lists.
#include "engine/ui/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTweens.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Image;
using Engine::PlacedGlyph;
using Engine::Rect;
using Engine::SceneObject;
using Engine::TextAlign;
using Engine::UiMesh;
using Engine::Vector2;

// The extent of what was laid out.
Rect Bounds(const std::vector<PlacedGlyph>& glyphs) {
    Vector2 lo(1e9f), hi(-1e9f);
    for (const PlacedGlyph& g : glyphs) {
        lo = glm::min(lo, g.min);
        hi = glm::max(hi, g.max);
    }
    return {lo, hi - lo};
}

// The area the mesh's triangles cover (they never overlap here).
float Area(const UiMesh& mesh, size_t first = 0) {
    float area = 0.0f;
    const auto& v = mesh.Vertices();
    for (size_t i = first; i + 2 < v.size(); i += 3) {
        area += std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                         (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) *
                0.5f;
    }
    return area;
}

Vector2 Centroid(const UiMesh& mesh) {
    Vector2 sum(0.0f);
    for (const auto& v : mesh.Vertices()) {
        sum += Vector2(v.x, v.y);
    }
    return sum / static_cast<float>(mesh.Size());
}

TEST(UiAtlas, HoldsTheSpritesAndTheInterfaceFont) {
    const Engine::UiAtlas& atlas = Engine::UiAtlas::Get();
    ASSERT_TRUE(atlas.HasFont()) << "no font at " << atlas.FontPath();
    for (const char* name : {"White", "Circle", "Ring", "Rounded", "Drop", "Square", "Gear",
                             "Cross", "Coin", "Lock", "Arrow", "Star"}) {
        const Engine::Sprite* s = atlas.FindSprite(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(s->size.x, 0.0f);
    }
    EXPECT_EQ(atlas.FindSprite("Nothing"), nullptr);
    EXPECT_GT(atlas.GlyphFor(U'A').size.y, 30.0f);
    EXPECT_EQ(atlas.GlyphFor(U'\u00e9').advance > 0.0f, true);  // accented letters are there
    // A codepoint the atlas lacks shows as '?'.
    EXPECT_EQ(atlas.GlyphFor(U'\u4e2d').uvMin, atlas.GlyphFor(U'?').uvMin);
}

TEST(TextLayout, AlignsTheBlockInItsRectangle) {
    std::vector<PlacedGlyph> glyphs;
    const Vector2 size(400, 200);
    struct Case {
        TextAlign anchor;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    for (const Case& c : {Case{TextAlign::TopLeft, 0, 0}, Case{TextAlign::Center, 1, 1},
                          Case{TextAlign::BottomRight, 2, 2}, Case{TextAlign::TopRight, 2, 0},
                          Case{TextAlign::BottomLeft, 0, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const Vector2 block = Engine::LayoutText("Hello", 40, size, c.anchor, true, glyphs);
        ASSERT_EQ(glyphs.size(), 5u);
        const Rect b = Bounds(glyphs);
        EXPECT_GT(block.x, 60.0f);
        EXPECT_LT(block.x, 140.0f);
        // Horizontally: flush with the edge, or centred, within a glyph's bearing.
        const float expectedLeft = c.column * (size.x - block.x) * 0.5f;
        EXPECT_NEAR(b.min.x, expectedLeft, 6.0f);
        // Vertically: the glyphs inside the rectangle, near its top, middle or bottom.
        EXPECT_GE(b.min.y, 0.0f);
        EXPECT_LE(b.Max().y, size.y);
        const float middle = b.Center().y;
        const float expectedMiddle = c.row == 0 ? 180.0f : c.row == 1 ? 100.0f : 20.0f;
        EXPECT_NEAR(middle, expectedMiddle, 12.0f);
    }
}

TEST(TextLayout, WrapsBetweenWordsAndAtLineBreaks) {
    std::vector<PlacedGlyph> glyphs;
    const float line = Engine::LayoutText("x", 40, {1000, 100}, TextAlign::TopLeft, true, glyphs).y;
    const float word =
        Engine::LayoutText("abcd", 40, {1000, 100}, TextAlign::TopLeft, true, glyphs).x;
    struct Case {
        const char* text;
        float width;
        bool wrap;
        int lines;
    };
    for (const Case& c :
         {Case{"abcd abcd abcd", word * 2.5f, true, 2},
          Case{"abcd abcd abcd", word * 2.5f, false, 1},
          Case{"abcd abcd abcd", word * 1.2f, true, 3}, Case{"abcd\nabcd", 1000.0f, true, 2},
          Case{"abcdabcdabcd", word, true, 1},  // one long word stays whole
          Case{"", 100.0f, true, 0}}) {
        SCOPED_TRACE(c.text);
        const Vector2 block =
            Engine::LayoutText(c.text, 40, {c.width, 500}, TextAlign::TopLeft, c.wrap, glyphs);
        EXPECT_NEAR(block.y, line * c.lines, 0.01f);
        if (c.wrap && c.lines > 1) {
            EXPECT_LE(Bounds(glyphs).Max().x, c.width + 0.01f);
        }
    }
    // Spaces draw nothing; broken UTF-8 shows a mark and goes on.
    EXPECT_EQ(Engine::LayoutText("a b", 40, {500, 100}, TextAlign::TopLeft, true, glyphs).x > 0,
              true);
    EXPECT_EQ(glyphs.size(), 2u);
    Engine::LayoutText(
        "a\xff"
        "b\xe2\x82",
        40, {500, 100}, TextAlign::TopLeft, true, glyphs);
    EXPECT_EQ(glyphs.size(), 4u);
}

class UiDrawingTest : public Testing::EngineFixture {
protected:
    UiDrawingTest() { Engine::Screen::Reset(); }  // 1080 x 1920: one unit a pixel

    SceneObject* Node(const char* name, SceneObject* parent, Engine::RectLayout layout = Full()) {
        SceneObject* o = SceneObject::Create(name, parent ? parent->GetTransform() : nullptr);
        o->AddComponent<Engine::UiRect>()->layout = layout;
        return o;
    }
    static Engine::RectLayout Full() {
        return {Vector2(0), Vector2(1), Vector2(0.5f), Vector2(0), Vector2(0)};
    }
    static Engine::RectLayout At(Vector2 min, Vector2 size) {
        return {Vector2(0), Vector2(0), Vector2(0), min, size};
    }
    Engine::Canvas* CanvasNode(const char* name, int order) {
        SceneObject* o = SceneObject::Create(name);
        auto* canvas = o->AddComponent<Engine::Canvas>();
        canvas->drawOrder = order;
        return canvas;
    }
    Image* Picture(SceneObject* parent, Vector2 min, Vector2 size, Engine::Color color = {}) {
        auto* image = Node("Image", parent, At(min, size))->AddComponent<Image>();
        image->color = color;
        return image;
    }

    Engine::UiBatcher batcher;
};

TEST_F(UiDrawingTest, ImagesFillTheirShareOfTheRectangle) {
    auto* canvas = CanvasNode("UI", 0);
    Image* image = Picture(canvas->Owner(), {100, 100}, {200, 200});
    UiMesh mesh;
    const Rect r{Vector2(100), Vector2(200)};
    image->Emit(mesh, r, 1.0f, 1.0f);
    EXPECT_NEAR(Area(mesh), 40000.0f, 0.5f);

    image->mode = Image::Mode::Filled;
    struct Case {
        Image::FillKind method;
        int origin;
        float amount;
        Vector2 centroidSide;  // where the filled part lies: -1, 0 or 1 per axis
    };
    using M = Image::FillKind;
    for (const Case& c :
         {Case{M::Horizontal, 0, 0.25f, {-1, 0}}, Case{M::Horizontal, 1, 0.25f, {1, 0}},
          Case{M::Radial, 0, 0.25f, {-1, -1}},  // from the bottom, clockwise
          Case{M::Radial, 2, 0.25f, {1, 1}},    // from the top
          Case{M::Radial, 0, 0.125f, {-1, -1}},
          Case{M::Radial, 1, 0.5f, {0, -1}},  // from the right: the lower half
          Case{M::Radial, 3, 0.75f, {0, 0}}, Case{M::Radial, 0, 1.0f, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " " << c.origin << " " << c.amount);
        image->fill = c.method;
        image->fillFrom = c.origin;
        image->fillAmount = c.amount;
        mesh.Clear();
        image->Emit(mesh, r, 1.0f, 1.0f);
        EXPECT_NEAR(Area(mesh), 40000.0f * c.amount, 1.0f);
        const Vector2 d = Centroid(mesh) - r.Center();
        for (int axis = 0; axis < 2; ++axis) {
            if (c.centroidSide[axis] != 0) {
                EXPECT_GT(d[axis] * c.centroidSide[axis], 10.0f) << "axis " << axis;
            }
        }
    }
    image->fillAmount = 0.0f;
    mesh.Clear();
    image->Emit(mesh, r, 1.0f, 1.0f);
    EXPECT_EQ(mesh.Size(), 0u);

    // Sliced: nine pieces, the corners kept at the sprite's border.
    image->mode = Image::Mode::Sliced;
    image->sprite = "Rounded";
    mesh.Clear();
    image->Emit(mesh, Rect{Vector2(0), Vector2(300, 100)}, 1.0f, 1.0f);
    ASSERT_EQ(mesh.Size(), 9u * 6u);
    const float border = Engine::UiAtlas::Get().FindSprite("Rounded")->border;
    EXPECT_FLOAT_EQ(mesh.Vertices()[1].x - mesh.Vertices()[0].x, border);
    EXPECT_NEAR(Area(mesh), 30000.0f, 0.5f);
}

TEST_F(UiDrawingTest, TheScreenIsOneListInDrawingOrderWithGroupsApplied) {
    auto* back = CanvasNode("Back", 1);
    auto* front = CanvasNode("Front", 5);
    Picture(front->Owner(), {0, 0}, {10, 10}, {0, 0, 1, 1});
    Picture(back->Owner(), {0, 0}, {10, 10}, {1, 0, 0, 1});
    // A nested canvas drawing over everything, inside the back one.
    SceneObject* popup = Node("Popup", back->Owner());
    auto* popupCanvas = popup->AddComponent<Engine::Canvas>();
    popupCanvas->ownDrawOrder = true;
    popupCanvas->drawOrder = 9;
    Picture(popup, {0, 0}, {10, 10}, {0, 1, 0, 1});
    // A group at half, with a quarter inside: 1/8; a hidden group draws nothing.
    SceneObject* faded = Node("Faded", front->Owner());
    faded->AddComponent<Engine::UiGroup>()->alpha = 0.5f;
    SceneObject* inner = Node("Inner", faded);
    inner->AddComponent<Engine::UiGroup>()->alpha = 0.25f;
    Picture(inner, {0, 0}, {10, 10}, {1, 1, 1, 1});
    SceneObject* hidden = Node("Hidden", front->Owner());
    hidden->AddComponent<Engine::UiGroup>()->alpha = 0.0f;
    Picture(hidden, {0, 0}, {10, 10});
    SceneObject* off = Node("Off", front->Owner());
    Picture(off, {0, 0}, {10, 10});
    off->SetActive(false);
    Frame();

    batcher.Build();
    ASSERT_EQ(batcher.Lists().size(), 1u);
    EXPECT_FALSE(batcher.Lists()[0].world);
    const auto& v = batcher.Mesh().Vertices();
    ASSERT_EQ(v.size(), 4u * 6u);
    auto colourOf = [&](int quad) {
        return std::vector<int>{v[quad * 6].r, v[quad * 6].g, v[quad * 6].b};
    };
    EXPECT_EQ(colourOf(0), (std::vector<int>{255, 0, 0}));      // back, order 1
    EXPECT_EQ(colourOf(1), (std::vector<int>{0, 0, 255}));      // front, order 5
    EXPECT_EQ(colourOf(2), (std::vector<int>{255, 255, 255}));  // in the groups, after it
    EXPECT_EQ(v[2 * 6].a, 32);                                  // 255 / 8
    EXPECT_EQ(colourOf(3), (std::vector<int>{0, 255, 0}));      // the popup, order 9

    // A switched-off nested canvas hides its part; a destroyed canvas is gone.
    popupCanvas->SetEnabled(false);
    batcher.Build();
    EXPECT_EQ(batcher.Mesh().Size(), 3u * 6u);
    Engine::Object::Destroy(front->Owner());
    Frame();
    batcher.Build();
    ASSERT_EQ(batcher.Mesh().Size(), 1u * 6u);
    EXPECT_EQ(colourOf(0), (std::vector<int>{255, 0, 0}));
}

TEST_F(UiDrawingTest, TextsShadowsTurnsAndWorldCanvases) {
    auto* canvas = CanvasNode("UI", 0);
    SceneObject* label = Node("Label", canvas->Owner(), At({100, 100}, {400, 100}));
    auto* text = label->AddComponent<Engine::Text>();
    text->SetText("Coins");
    auto* shadow = label->AddComponent<Engine::TextShadow>();
    Frame();
    batcher.Build();
    EXPECT_EQ(batcher.Mesh().Size(), 2u * 5u * 6u);  // the shadow's copy, then the text
    EXPECT_EQ(batcher.Mesh().Vertices()[0].a, 128);  // the shadow's half alpha
    // A ring: eight copies round the offset point, each as far from it.
    shadow->ring = 4.0f;
    shadow->offset = Vector2(0.0f);
    batcher.Build();
    ASSERT_EQ(batcher.Mesh().Size(), 9u * 5u * 6u);
    const auto& ringed = batcher.Mesh().Vertices();
    const size_t each = 5u * 6u;
    Vector2 sum(0.0f);
    for (size_t copy = 0; copy < 8; ++copy) {
        const Vector2 moved(ringed[copy * each].x - ringed[8 * each].x,
                            ringed[copy * each].y - ringed[8 * each].y);
        EXPECT_NEAR(glm::length(moved), 4.0f, 1e-3f) << copy;
        sum += moved;
    }
    EXPECT_NEAR(glm::length(sum), 0.0f, 1e-3f);  // all the way round
    shadow->SetEnabled(false);
    batcher.Build();
    EXPECT_EQ(batcher.Mesh().Size(), 5u * 6u);
    const Vector2 plain = Centroid(batcher.Mesh());

    // Its own scale (the loading caption's pulse) grows it about its pivot.
    label->GetTransform()->SetLocalScale({2, 2, 1});
    batcher.Build();
    const Vector2 pivot(100, 100);  // its pivot: the bottom left corner
    EXPECT_NEAR(glm::length((Centroid(batcher.Mesh()) - pivot) - (plain - pivot) * 2.0f), 0.0f,
                0.1f);

    // A canvas in the world draws as a list of its own, placed by its object.
    SceneObject* sign = SceneObject::Create("Sign");
    sign->GetTransform()->SetPosition({3, 1, 2});
    sign->AddComponent<Engine::UiRect>()->layout.size = Vector2(200, 50);
    sign->AddComponent<Engine::Canvas>()->worldSpace = true;
    Picture(sign, {0, 0}, {20, 20});
    Frame();
    batcher.Build();
    ASSERT_EQ(batcher.Lists().size(), 2u);
    EXPECT_TRUE(batcher.Lists()[1].world);
    EXPECT_EQ(batcher.Lists()[1].count, 6u);
    EXPECT_EQ(Engine::Vector3(batcher.Lists()[1].model[3]), Engine::Vector3(3, 1, 2));
    // Its rectangle lies about its pivot: (-100, -25) is the bottom left.
    EXPECT_FLOAT_EQ(batcher.Mesh().Vertices()[batcher.Lists()[1].first].x, -100.0f);
}

TEST_F(UiDrawingTest, FadesRunOnTheGenericTweens) {
    auto* canvas = CanvasNode("UI", 0);
    auto* group = canvas->Owner()->AddComponent<Engine::UiGroup>();
    Image* image = Picture(canvas->Owner(), {0, 0}, {10, 10});
    Engine::Tweens::Fade(group, 0.0f, 1.0f).Easing(Engine::Ease::Linear);
    Engine::Tweens::Fade(image, 0.2f, 0.5f).Easing(Engine::Ease::Linear);
    Frames(15, 1.0f / 60.0f);  // a quarter of a second
    EXPECT_NEAR(group->alpha, 0.75f, 0.02f);
    EXPECT_NEAR(image->color.a, 0.6f, 0.04f);
    Frames(60, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);
    // A faded-out canvas draws nothing; a tween whose target is gone stops.
    batcher.Build();
    EXPECT_EQ(batcher.Mesh().Size(), 0u);
    Engine::Tweens::Fade(image, 1.0f, 1.0f);
    Engine::Object::Destroy(image);
    Frames(3);
    EXPECT_EQ(runtime->GetTweener().ActiveCount(), 0u);
}

TEST_F(UiDrawingTest, AFadeWhoseGraphicIsGoneNeverTouchesIt) {
    auto* canvas = CanvasNode("UI", 0);
    Image* alone = Picture(canvas->Owner(), {0, 0}, {10, 10});
    Image* inSequence = Picture(canvas->Owner(), {0, 0}, {10, 10});
    Engine::Tween fade = Engine::Tweens::Fade(alone, 0.0f, 1.0f);
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.AppendWait(0.5f).Append(Engine::Tweens::Fade(inSequence, 0.0f, 1.0f));
    Frame();
    Engine::Object::DestroyNow(alone);
    Engine::Object::DestroyNow(inSequence);
    fade.Complete();  // put "at its end": there is nothing to put there
    Frames(90);       // the sequence reaches its fade, and ends
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(sequence.IsActive());
}

}  // namespace
