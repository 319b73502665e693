/*
 * Builds the interface's vertex list, three unindexed vertices to a triangle, and reworks its
 * tail. Shade and Transform run from a given index to the end of the list, so a caller notes
 * Size(), adds shapes, and applies them before adding anything they should not touch.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>

namespace Engine {

Rgba8 ToRgba8(const Color& color, float alpha) {
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    // The extra alpha multiplies before rounding: 0.5 times 0.5 is stored as 64.
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a * alpha)};
}

void UiMesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Rgba8 c) {
    const UiVertex a{min.x, min.y, uvMin.x, uvMin.y, c.r, c.g, c.b, c.a};
    const UiVertex b{max.x, min.y, uvMax.x, uvMin.y, c.r, c.g, c.b, c.a};
    const UiVertex d{max.x, max.y, uvMax.x, uvMax.y, c.r, c.g, c.b, c.a};
    const UiVertex e{min.x, max.y, uvMin.x, uvMax.y, c.r, c.g, c.b, c.a};
    // Written in place: a steady frame's buffer has the room already.
    const size_t at = _vertices.size();
    _vertices.resize(at + 6);
    UiVertex* out = _vertices.data() + at;
    // Two triangles share the diagonal from a (bottom left) to d (top right), both
    // counter-clockwise with y up.
    out[0] = a;
    out[1] = b;
    out[2] = d;
    out[3] = a;
    out[4] = d;
    out[5] = e;
}

void UiMesh::AddTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 uvA, Vector2 uvB, Vector2 uvC,
                         Rgba8 k) {
    _vertices.insert(_vertices.end(), {UiVertex{a.x, a.y, uvA.x, uvA.y, k.r, k.g, k.b, k.a},
                                       UiVertex{b.x, b.y, uvB.x, uvB.y, k.r, k.g, k.b, k.a},
                                       UiVertex{c.x, c.y, uvC.x, uvC.y, k.r, k.g, k.b, k.a}});
}

void UiMesh::Shade(size_t first, Vector2 offset, const Color& color) {
    const Rgba8 c = ToRgba8(color);
    for (size_t i = first; i < _vertices.size(); ++i) {
        UiVertex& v = _vertices[i];
        v.x += offset.x;
        v.y += offset.y;
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        // Adding 127 rounds the division to nearest, so a full alpha of 255 leaves the vertex's
        // own alpha unchanged.
        v.a = static_cast<uint8_t>((v.a * c.a + 127) / 255);
    }
}

void UiMesh::Transform(size_t first, const glm::mat3& m) {
    for (size_t i = first; i < _vertices.size(); ++i) {
        // The third coordinate of 1 lets the matrix's translation column take effect; atlas
        // coordinates and colours stay as they were.
        const glm::vec3 p = m * glm::vec3(_vertices[i].x, _vertices[i].y, 1.0f);
        _vertices[i].x = p.x;
        _vertices[i].y = p.y;
    }
}

}  // namespace Engine
