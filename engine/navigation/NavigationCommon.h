#pragma once

// What navigation knows without Recast and Detour: the walkable geometry
// under a surface and its hash, the tiles it makes and how a bake of them
// reads, and the box an obstacle carves.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class NavMeshAgent;
class NavigationBake;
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

// Whether the surface's settings are ones a mesh can be built with; false,
// with each one that is not logged as an error.
bool SettingsFit(const NavigationSurface& surface);

// Cells a side of the whole surface that a mesh is made of at most.
constexpr double kMaxGridCells = 1 << 20;
// Layers a tile has room for in the tile cache, on average.
constexpr int kLayersPerTile = 4;

// The tiles the geometry makes with the surface's settings: where they
// start and how many along x and z (none when the surface has more cells a
// side than kMaxGridCells, which cellsX and cellsZ count).
struct TileGrid {
    Vector3 origin{0.0f};
    int tilesX = 0, tilesY = 0;
    double cellsX = 0.0, cellsZ = 0.0;
};
TileGrid GridOf(const NavigationSurface& surface, const Geometry& geometry);

std::string ToBase64(const std::vector<unsigned char>& bytes);
bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes);

// A field of a bake and what is wrong with it.
using BakeReport = std::function<void(const std::string& field, const std::string& message)>;

// Where a tile layer lies: its tile and its layer in that tile.
struct LayerPlace {
    int tx = -1, ty = -1, layer = -1;
};

// Reads the tile layers of a bake whose geometry hash is the surface's:
// every number that does not fit `grid` and every layer that does not read
// or does not belong is reported; `layers` are the bytes when none is.
void ReadBake(const NavigationSurface& surface, const TileGrid& grid, const NavigationBake& bake,
              std::vector<std::vector<unsigned char>>& layers, const BakeReport& report);
// What keeps one layer from being taken as the tile it says it is (the
// layout is the tile cache's), or nothing; `place` is where it lies.
std::string LayerProblem(const NavigationSurface& surface, const TileGrid& grid,
                         const NavigationBake& bake, const std::vector<unsigned char>& layer,
                         LayerPlace& place);
// The problems as one line: the first few, and how many more.
std::string Listed(const std::vector<std::string>& problems);

// The world-space box around the obstacle's carving box. False, with a
// warning, when it has no finite size (a broken file): it carves nothing.
bool CarvedBox(const NavigationObstacle& obstacle, Vector3& lo, Vector3& hi);
// Tells the log of a walker left out of a crowd that holds `room`.
void LogNoRoom(const NavMeshAgent& agent, int room);
// Tells the log when the walkers a surface expects are more than its room.
void LogShortRoom(const NavigationSurface& surface, int expected, int room);

}  // namespace Detail
}  // namespace Engine
