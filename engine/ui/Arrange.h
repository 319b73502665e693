#pragma once

#include "engine/objects/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"

namespace Engine {

// Lays its active children with a rectangle out one after another, in
// hierarchy order: down a column or along a row, with spacing between them
// and padding inside its own rectangle. Each frame, before the interface is
// laid out for drawing, so children added or resized this frame follow.
class LineLayout : public Component {
public:
    float spacing = 0.0f;
    float padLeft = 0.0f;
    float padRight = 0.0f;
    float padTop = 0.0f;
    float padBottom = 0.0f;
    // Where the children stand as a block inside the padding.
    TextAlign align = TextAlign::TopLeft;
    bool fitCross = false;    // children take the whole width of a column, height of a row
    bool fitMain = false;     // children share the length of the line equally
    bool fitContent = false;  // the line's own length follows its children

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("spacing", self.spacing);
        v.Field("padLeft", self.padLeft);
        v.Field("padRight", self.padRight);
        v.Field("padTop", self.padTop);
        v.Field("padBottom", self.padBottom);
        v.Field("align", self.align);
        v.Field("fitCross", self.fitCross);
        v.Field("fitMain", self.fitMain);
        v.Field("fitContent", self.fitContent);
    }

    // Places the children now.
    void Arrange();

protected:
    explicit LineLayout(bool vertical) : _vertical(vertical) {}
    void OnStart() override { Arrange(); }
    void OnLateFrame() override { Arrange(); }

private:
    bool _vertical;
};

class ColumnLayout final : public LineLayout {
public:
    ColumnLayout() : LineLayout(true) {}
};

class RowLayout final : public LineLayout {
public:
    RowLayout() : LineLayout(false) {}
};

// Clips what its object and everything under it draw, and where they take
// the pointer, to its object's rectangle.
class RectMask : public Component {
public:
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};

// A viewport whose content slides under a finger: drags on it (or on a
// button inside it) move the content, which never leaves the viewport's
// edges; content shorter than the viewport rests at its top (or left). Its
// object needs a visual that takes the pointer, and usually a RectMask.
class ScrollView : public Component, public PointerTarget {
public:
    Ref<UiRect> content;
    bool vertical = true;
    bool horizontal = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("content", self.content);
        v.Field("vertical", self.vertical);
        v.Field("horizontal", self.horizontal);
    }

    void OnDrag(PointerEvent& event) override;
    // Moves the content by `by` canvas units, kept inside the viewport.
    void ScrollBy(Vector2 by);
};

}  // namespace Engine
