/*
 * Pure arithmetic with no shared state, callable in any order; the functions that divide by a size
 * return early when it is not positive.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Rect LayoutRect(const Rect& parent, const RectLayout& layout) {
    const Vector2 anchorLow = parent.min + parent.size * layout.anchorLow;
    const Vector2 anchorHigh = parent.min + parent.size * layout.anchorHigh;
    const Vector2 size = (anchorHigh - anchorLow) + layout.size;
    const Vector2 pivotAt = anchorLow + (anchorHigh - anchorLow) * layout.pivot + layout.offset;
    // In a parent 200 wide from 0, the default layout puts the pivot at 100 and the left edge at
    // 100 - 50 = 50.
    return Rect{pivotAt - size * layout.pivot, size};
}

float CanvasScale(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) {
        return 1.0f;
    }
    const float t = std::clamp(match, 0.0f, 1.0f);
    const float byWidth = std::log2(screen.x / reference.x);
    const float byHeight = std::log2(screen.y / reference.y);
    // Ratios of 2 and 0.5 have logs 1 and -1; t = 0.5 blends them to 0, a scale of 1.
    return std::exp2(byWidth + (byHeight - byWidth) * t);
}

float FittingScale(Vector2 screen, Vector2 reference) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) {
        return 1.0f;
    }
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

std::pair<Vector2, Vector2> SafeAreaAnchors(const Rect& safeArea, Vector2 screen) {
    if (screen.x <= 0 || screen.y <= 0) {
        return {Vector2(0.0f), Vector2(1.0f)};
    }
    const Vector2 low = glm::clamp(safeArea.min / screen, Vector2(0.0f), Vector2(1.0f));
    // With low as the lower bound, the anchors cannot cross.
    const Vector2 high = glm::clamp(safeArea.Max() / screen, low, Vector2(1.0f));
    return {low, high};
}

}  // namespace Engine
