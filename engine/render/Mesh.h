#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

// Triangles on the CPU side. Faces are flat-shaded (each face has its own
// vertices), which gives the game its low-poly look.
class Mesh {
public:
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // The box around the vertices, for culling; UpdateBounds sets it (the
    // shared shapes have theirs).
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};

    size_t TriangleCount() const { return indices.size() / 3; }
    void UpdateBounds();
    // Adds a flat triangle; its normal is cross(b - a, c - a), so the
    // builders list the corners in the order that makes it point outwards.
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
};

// The procedural shapes, all centred on the origin and one unit across:
// "Box" (1 x 1 x 1), "Sphere" (radius 0.5), "Cylinder" (radius 0.5, height
// 1), "Capsule" (radius 0.5, height 2), "Cone" (radius 0.5, height 1, base
// at -0.5), "Plane" (1 x 1 facing up), "Disc" (radius 0.5 facing up).
Mesh BuildBox();
Mesh BuildSphere(int segments = 10, int rings = 6);
Mesh BuildCylinder(int segments = 12);
Mesh BuildCapsule(int segments = 12, int rings = 3);
Mesh BuildCone(int segments = 12);
Mesh BuildPlane();
Mesh BuildDisc(int segments = 16);

// The shared mesh of a shape by name, built once; null for an unknown name.
const Mesh* FindShapeMesh(std::string_view shape);
const std::vector<std::string>& ShapeNames();

}  // namespace Engine
