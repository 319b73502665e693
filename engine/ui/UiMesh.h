#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/Math.h"

namespace Engine {

// One corner of the interface's triangles: a position (screen pixels, or a
// world canvas's own units), a place in the atlas and a colour.
struct UiVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

struct Rgba8 {
    uint8_t r, g, b, a;
};
Rgba8 ToRgba8(const Color& color, float alpha = 1.0f);

// The triangles graphics add while the interface is laid out. Kept between
// frames so a steady frame allocates nothing.
class UiMesh {
public:
    void Clear() { _vertices.clear(); }
    size_t Size() const { return _vertices.size(); }
    const std::vector<UiVertex>& Vertices() const { return _vertices; }

    // An axis-aligned quad; uvMin goes with the bottom left corner.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Rgba8 color);
    void AddTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 uvA, Vector2 uvB, Vector2 uvC,
                     Rgba8 color);

    // Moves the vertices from `first` on by `offset` and gives them the
    // colour, their alpha multiplied by its alpha: a shadow of what they were.
    void Shade(size_t first, Vector2 offset, const Color& color);
    // Moves the vertices from `first` on through a plane transform.
    void Transform(size_t first, const glm::mat3& m);

private:
    std::vector<UiVertex> _vertices;
};

}  // namespace Engine
