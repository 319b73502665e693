#pragma once

// What both navigation backends share: the walkable geometry under a
// surface and its hash, and the box an obstacle carves.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class NavMeshAgent;
class NavigationObstacle;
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

// The world-space box around the obstacle's carving box. False, with a
// warning, when it has no finite size (a broken file): it carves nothing.
bool CarvedBox(const NavigationObstacle& obstacle, Vector3& lo, Vector3& hi);
// Tells the log of a walker left out of a crowd that holds `room`.
void LogNoRoom(const NavMeshAgent& agent, int room);
// Tells the log when the walkers a surface expects are more than its room.
void LogShortRoom(const NavigationSurface& surface, int expected, int room);

}  // namespace Detail
}  // namespace Engine
