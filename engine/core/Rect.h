#pragma once

#include "engine/core/Math.h"

namespace Engine {

// An axis-aligned rectangle, origin at the bottom left, y up: the screen and
// its safe area as well as the interface's rectangles.
struct Rect {
    Vector2 min{0.0f};
    Vector2 size{0.0f};

    Vector2 Max() const { return min + size; }
    Vector2 Center() const { return min + size * 0.5f; }
    // Edges included, so touches on a border still land.
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// The part two rectangles share; empty (zero size) where they do not meet.
inline Rect Intersection(const Rect& a, const Rect& b) {
    const Vector2 low = glm::max(a.min, b.min);
    const Vector2 high = glm::min(a.Max(), b.Max());
    return {low, glm::max(high - low, Vector2(0.0f))};
}

}  // namespace Engine
