/*
 * Places children in a line and slides scrolled content by writing into UiRect layouts, from which
 * CanvasRect works out the actual rectangles. A line is measured in one pass over the children and
 * placed in a second, and both must pick the same children. Scrolling moves the content first,
 * then pushes it back to an edge where needed.
 */
#include "engine/ui/Arrange.h"

#include <algorithm>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {
// Where a block of `used` length starts in `free` length: 0 at the start,
// 1 at the end, 0.5 in the middle.
float Lead(float free, float used, float at) {
    // With 100 free and 60 used, 0.5 gives 20. A block too long gives 0, so it overflows only past
    // the end.
    return std::max(free - used, 0.0f) * at;
}
}  // namespace

void LineLayout::Arrange() {
    UiRect* own = GetComponent<UiRect>();
    if (!own) {
        return;
    }
    // The children as a block: their count and lengths first.
    int count = 0;
    float mainSum = 0.0f;
    float crossMax = 0.0f;
    for (const auto& child : Owner()->Children()) {
        if (UiRect* r = child->IsActive() ? child->GetComponent<UiRect>() : nullptr) {
            ++count;
            mainSum += _vertical ? r->layout.size.y : r->layout.size.x;
            crossMax = std::max(crossMax, _vertical ? r->layout.size.x : r->layout.size.y);
        }
    }
    const float gaps = spacing * static_cast<float>(std::max(count - 1, 0));
    const float padMain = _vertical ? padTop + padBottom : padLeft + padRight;
    // Skipped with fitMain, where the children take their length from the line instead. It comes
    // before CanvasRect is read, so the new length counts in this pass.
    if (fitContent && !fitMain) {
        const float length = mainSum + gaps + padMain;
        (_vertical ? own->layout.size.y : own->layout.size.x) = length;
    }
    const Vector2 size = own->CanvasRect().size;
    const Vector2 inner(size.x - padLeft - padRight, size.y - padTop - padBottom);
    const float innerMain = _vertical ? inner.y : inner.x;
    const float innerCross = _vertical ? inner.x : inner.y;
    // 320 inside with three children and gaps of 10 gives (320 - 20) / 3 = 100 each.
    const float share =
        count > 0 ? std::max((innerMain - gaps) / static_cast<float>(count), 0.0f) : 0.0f;
    if (fitMain) {
        mainSum = share * static_cast<float>(count);
    }

    // TextAlign runs TopLeft, Top, TopRight, Left, Center, ... in rows of three.
    const int a = static_cast<int>(align);
    // Center is 4: 4 % 3 and 4 / 3 are both 1, so both fractions are 0.5.
    const float across = static_cast<float>(a % 3) * 0.5f;  // 0 left, 1 right
    const float down = static_cast<float>(a / 3) * 0.5f;    // 0 top, 1 bottom
    float pen = Lead(innerMain, mainSum + gaps, _vertical ? down : across);
    for (const auto& child : Owner()->Children()) {
        UiRect* r = child->IsActive() ? child->GetComponent<UiRect>() : nullptr;
        if (!r) {
            continue;
        }
        Vector2 s = r->layout.size;
        float& main = _vertical ? s.y : s.x;
        float& cross = _vertical ? s.x : s.y;
        if (fitMain) {
            main = share;
        }
        if (fitCross) {
            cross = innerCross;
        }
        const float crossAt = Lead(innerCross, cross, _vertical ? across : down);
        // Pinned to the parent's top left corner, by its own top left.
        r->layout.anchorLow = r->layout.anchorHigh = Vector2(0.0f, 1.0f);
        r->layout.pivot = Vector2(0.0f, 1.0f);
        // With fitMain or fitCross this replaces the child's own size, which is not kept.
        r->layout.size = s;
        // Up is positive, so going down is negative: in a top-aligned column, padTop 10, spacing 5
        // and a first child 50 high put the first two at -10 and -65.
        r->layout.offset = _vertical ? Vector2(padLeft + crossAt, -(padTop + pen))
                                     : Vector2(padLeft + pen, -(padTop + crossAt));
        pen += main + spacing;
    }
}

void ScrollView::OnDrag(PointerEvent& event) {
    const UiRect* own = GetComponent<UiRect>();
    const Canvas* canvas = own ? own->GetCanvas() : nullptr;
    const float scale = canvas ? canvas->PixelsPerUnit() : 1.0f;
    // Pixels become canvas units: 100 pixels at scale 2 move the content by 50.
    ScrollBy(event.delta / (scale > 0.0f ? scale : 1.0f));
}

void ScrollView::ScrollBy(Vector2 by) {
    UiRect* moving = content.Get();
    const UiRect* own = GetComponent<UiRect>();
    if (!moving || !own) {
        return;
    }
    moving->layout.offset += Vector2(horizontal ? by.x : 0.0f, vertical ? by.y : 0.0f);
    const Rect view = own->CanvasRect();
    const Rect rect = moving->CanvasRect();
    Vector2 shift(0.0f);
    if (vertical) {
        // With a view from 0 to 100, longer content whose top is dragged down to 80 is shifted up
        // 20; content reaching past both edges stays.
        if (rect.size.y <= view.size.y || rect.Max().y < view.Max().y) {
            shift.y = view.Max().y - rect.Max().y;  // its top at the viewport's top
        } else if (rect.min.y > view.min.y) {
            shift.y = view.min.y - rect.min.y;  // its bottom at the viewport's bottom
        }
    }
    if (horizontal) {
        if (rect.size.x <= view.size.x || rect.min.x > view.min.x) {
            shift.x = view.min.x - rect.min.x;
        } else if (rect.Max().x < view.Max().x) {
            shift.x = view.Max().x - rect.Max().x;
        }
    }
    moving->layout.offset += shift;
}

}  // namespace Engine
