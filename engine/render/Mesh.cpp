/*
 * Builds low-poly shapes as triangle lists and hands out one shared copy of each by name. Round
 * solids go through Revolve, which sweeps a side profile about y, and Cap closes flat ends;
 * everything ends in Mesh::AddTriangle, which sets normals and indices. FindShapeMesh runs a
 * builder at a shape's first request, computes its bounds and keeps the result in a cache for
 * later calls.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <map>
#include <memory>

namespace Engine {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void Mesh::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // The cross product's length is twice the triangle's area, so this drops slivers and keeps the
    // division below away from zero.
    if (length < 1e-12f) {
        return;  // degenerate: nothing to see
    }
    n /= length;
    // Taken before the corners are pushed: with two triangles stored, base is 6 and the new
    // indices are 6, 7, 8.
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({a, n});
    vertices.push_back({b, n});
    vertices.push_back({c, n});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Splits along the a-c diagonal, so the corners must run round the edge in order. Each half finds
// its own normal and brings three vertices.
void Mesh::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

Mesh BuildBox() {
    Mesh m;
    m.name = "Box";
    const float h = 0.5f;
    const Vector3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    m.AddQuad(p[0], p[3], p[2], p[1]);  // -z
    m.AddQuad(p[5], p[6], p[7], p[4]);  // +z
    m.AddQuad(p[4], p[7], p[3], p[0]);  // -x
    m.AddQuad(p[1], p[2], p[6], p[5]);  // +x
    m.AddQuad(p[3], p[7], p[6], p[2]);  // +y
    m.AddQuad(p[4], p[0], p[1], p[5]);  // -y
    return m;
}

namespace {

// A surface of revolution about y from a profile of (radius, height) points,
// bottom to top. Ends with radius 0 close themselves.
Mesh Revolve(const char* name, const std::vector<Vector2>& profile, int segments) {
    Mesh m;
    m.name = name;
    // At s == segments the angle is a full turn, which meets s = 0 again and closes the seam to
    // within rounding.
    auto point = [&](const Vector2& rh, int s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        return Vector3(rh.x * std::cos(a), rh.y, rh.x * std::sin(a));
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const Vector3 a = point(profile[i], s);
            const Vector3 b = point(profile[i], s + 1);
            const Vector3 c = point(profile[i + 1], s + 1);
            const Vector3 d = point(profile[i + 1], s);
            // At a pole two corners of the quad coincide, so a single triangle is enough: a and b
            // meet at the bottom, c and d at the top.
            if (profile[i].x <= 0.0f) {
                m.AddTriangle(a, d, c);
            } else if (profile[i + 1].x <= 0.0f) {
                m.AddTriangle(a, d, b);
            } else {
                m.AddQuad(a, d, c, b);
            }
        }
    }
    return m;
}

void Cap(Mesh& m, float radius, float y, int segments, bool up) {
    const Vector3 centre(0, y, 0);
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vector3 p0(radius * std::cos(a0), y, radius * std::sin(a0));
        const Vector3 p1(radius * std::cos(a1), y, radius * std::sin(a1));
        // Swapping the rim points reverses the cross product, which turns the normal from down to
        // up.
        if (up) {
            m.AddTriangle(centre, p1, p0);
        } else {
            m.AddTriangle(centre, p0, p1);
        }
    }
}

}  // namespace

Mesh BuildSphere(int segments, int rings) {
    std::vector<Vector2> profile;
    for (int r = 0; r <= rings; ++r) {
        const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    // The cosine of a rounded pi/2 is not exactly 0; pinning both ends makes them true poles for
    // Revolve.
    profile.front().x = 0;
    profile.back().x = 0;
    return Revolve("Sphere", profile, segments);
}

Mesh BuildCylinder(int segments) {
    Mesh m = Revolve("Cylinder", {{0.5f, -0.5f}, {0.5f, 0.5f}}, segments);
    Cap(m, 0.5f, 0.5f, segments, true);
    Cap(m, 0.5f, -0.5f, segments, false);
    return m;
}

// Two quarter arcs centred at y = -0.5 and 0.5. The first ends and the second starts at radius
// 0.5, so the band between them becomes the straight wall.
Mesh BuildCapsule(int segments, int rings) {
    std::vector<Vector2> profile;
    for (int r = 0; r <= rings; ++r) {
        const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
    }
    for (int r = 0; r <= rings; ++r) {
        const float a = (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    profile.front().x = 0;
    profile.back().x = 0;
    return Revolve("Capsule", profile, segments);
}

Mesh BuildCone(int segments) {
    Mesh m = Revolve("Cone", {{0.5f, -0.5f}, {0.0f, 0.5f}}, segments);
    Cap(m, 0.5f, -0.5f, segments, false);
    return m;
}

Mesh BuildPlane() {
    Mesh m;
    m.name = "Plane";
    m.AddQuad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return m;
}

Mesh BuildDisc(int segments) {
    Mesh m;
    m.name = "Disc";
    Cap(m, 0.5f, 0.0f, segments, true);
    return m;
}

void Mesh::UpdateBounds() {
    // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it; an
    // empty mesh gets a zero box.
    boundsMin = boundsMax = vertices.empty() ? Vector3(0.0f) : vertices.front().position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// These names match the branches in FindShapeMesh; a new shape needs an entry in both.
const std::vector<std::string>& ShapeNames() {
    static const std::vector<std::string> names = {"Box",  "Sphere", "Cylinder", "Capsule",
                                                   "Cone", "Plane",  "Disc"};
    return names;
}

const Mesh* FindShapeMesh(std::string_view shape) {
    // The transparent std::less<> lets a string_view be looked up without building a string.
    // Entries are never removed, so returned pointers last.
    static std::map<std::string, std::unique_ptr<Mesh>, std::less<>> cache;
    if (auto it = cache.find(shape); it != cache.end()) {
        return it->second.get();
    }
    Mesh mesh;
    if (shape == "Box") {
        mesh = BuildBox();
    } else if (shape == "Sphere") {
        mesh = BuildSphere();
    } else if (shape == "Cylinder") {
        mesh = BuildCylinder();
    } else if (shape == "Capsule") {
        mesh = BuildCapsule();
    } else if (shape == "Cone") {
        mesh = BuildCone();
    } else if (shape == "Plane") {
        mesh = BuildPlane();
    } else if (shape == "Disc") {
        mesh = BuildDisc();
    } else {
        return nullptr;
    }
    mesh.UpdateBounds();
    auto owned = std::make_unique<Mesh>(std::move(mesh));
    const Mesh* raw = owned.get();
    cache.emplace(std::string(shape), std::move(owned));
    return raw;
}

}  // namespace Engine
