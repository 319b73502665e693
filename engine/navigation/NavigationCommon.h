#pragma once

// What both navigation backends share: the walkable geometry under a
// surface and its hash.
#include <string>
#include <vector>

namespace Engine {

class NavMeshAgent;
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

// Tells the log of a walker left out of a crowd that holds `room`.
void LogNoRoom(const NavMeshAgent& agent, int room);
// Tells the log when the walkers a surface expects are more than its room.
void LogShortRoom(const NavigationSurface& surface, int expected, int room);

}  // namespace Detail
}  // namespace Engine
