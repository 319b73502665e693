#pragma once

#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

// The arithmetic under the interface: where a rectangle sits inside its
// parent, how large a canvas unit is on this screen, and where the safe area
// lies. Canvas units have their origin at the bottom left, y up.
namespace Engine {

// What a rect transform holds. Anchors are fractions of the parent's
// rectangle; equal anchors pin a point, apart they stretch with the parent.
// `size` is what the rectangle adds to the anchors' span, and
// `offset` moves the pivot away from its place between the anchors.
struct RectLayout {
    Vector2 anchorLow{0.5f};
    Vector2 anchorHigh{0.5f};
    Vector2 pivot{0.5f};
    Vector2 offset{0.0f};
    Vector2 size{100.0f};
};

// The rectangle the layout takes inside `parent`.
Rect LayoutRect(const Rect& parent, const RectLayout& layout);

// Canvas units per screen pixel for a canvas drawn at `reference` resolution:
// `match` 0 follows the width, 1 the height, and between them a blend in
// log space, so halving one side and doubling the other cancels out.
// An empty screen or reference gives 1.
float CanvasScale(Vector2 screen, Vector2 reference, float match);

// Canvas units per screen pixel that keep the whole reference on screen: it
// follows the width on a screen narrower than the reference's aspect and
// the height on a wider one, so a tall phone gets the reference's width
// and a tablet its height. An empty screen or reference gives 1.
float FittingScale(Vector2 screen, Vector2 reference);

// The safe area as anchors over the whole screen, clamped into it; a panel
// with these anchors and no size delta keeps out of notches and rounded
// corners. An empty screen gives the whole screen.
std::pair<Vector2, Vector2> SafeAreaAnchors(const Rect& safeArea, Vector2 screen);

}  // namespace Engine
