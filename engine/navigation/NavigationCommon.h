#pragma once

// What both navigation backends share: the walkable geometry under a
// surface and its hash.
#include <string>
#include <vector>

namespace Engine {

class NavigationSurface;

namespace Detail {

// The triangles the mesh is made from, in world space, each wound
// clockwise seen from above.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
};

Geometry GatherOf(const NavigationSurface& surface);
std::string HashOf(const NavigationSurface& surface, const Geometry& geometry);

}  // namespace Detail
}  // namespace Engine
