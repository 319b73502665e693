#pragma once

// What navigation knows without Recast and Detour: the walkable geometry
// under a surface and its hash, the tiles it makes and how a bake of them
// reads, and the box an obstacle carves.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class MeshVisual;
class NavigationAgent;
class NavigationBake;
class NavigationObstacle;
class NavigationSurface;
class SceneObject;

namespace Detail {

// The triangles the mesh is made from, in world space, each wound
// clockwise seen from above.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
};

Geometry GatherOf(const NavigationSurface& surface);
// Each mesh visual whose triangles are the surface's walkable geometry.
void ForEachWalkableVisual(const NavigationSurface& surface,
                           const std::function<void(const MeshVisual&)>& visit);
// The hash of what the walkable geometry is made from: each walkable mesh
// and where it stands, and the settings. It reads no world vertex, so a
// start can tell a bake of this geometry cheaply.
std::string HashOf(const NavigationSurface& surface);
// The obstacles under `roots` (none: the surface's whole tree) that carve
// as they stand: a bake carves them into its finished tiles.
std::vector<const NavigationObstacle*> CarvingObstaclesOf(
    const NavigationSurface& surface, const std::vector<const SceneObject*>& roots);

// A 64-bit hash that takes a word at a time, from `h` on.
uint64_t MixWords(uint64_t h, const void* data, size_t size);
constexpr uint64_t kHashStart = 1469598103934665603ull;

// Bytes packed by runs (tile layers and finished tiles are mostly runs of
// one byte): Unpack appends to `out` and is false for a packing that is cut
// short or would grow beyond `limit` bytes.
std::vector<unsigned char> Pack(const unsigned char* data, size_t size);
bool Unpack(const unsigned char* packed, size_t size, size_t limit,
            std::vector<unsigned char>& out);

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

// A finished tile as a bake keeps it: the key of the obstacles carved into
// it and its bytes (none when carving left no ground).
struct FinishedTile {
    uint64_t obstacles = 0;
    std::vector<unsigned char> bytes;
};

// Reads the tile layers and finished tiles of a bake whose geometry hash is
// the surface's: every number that does not fit `grid`, every layer or tile
// that does not read or does not belong, and tiles not as baked are
// reported; `layers` and `finished` are the bytes when none is.
void ReadBake(const NavigationSurface& surface, const TileGrid& grid, const NavigationBake& bake,
              std::vector<std::vector<unsigned char>>& layers, std::vector<FinishedTile>& finished,
              const BakeReport& report);
// The grid a bake says it is made of.
TileGrid GridOfBake(const NavigationSurface& surface, const NavigationBake& bake);
// What keeps one layer from being taken as the tile it says it is (the
// layout is the tile cache's), or nothing; `place` is where it lies.
std::string LayerProblem(const NavigationSurface& surface, const TileGrid& grid,
                         const NavigationBake& bake, const std::vector<unsigned char>& layer,
                         LayerPlace& place);
// What keeps a finished tile from being taken as the one of the layer at
// `place`, or nothing (the layout is the backend's).
std::string FinishedTileProblem(const NavigationSurface& surface, const LayerPlace& place,
                                const std::vector<unsigned char>& tile);
// The problems as one line: the first few, and how many more.
std::string Listed(const std::vector<std::string>& problems);

// The world-space box around the obstacle's carving box. False, with a
// warning, when it has no finite size (a broken file): it carves nothing.
bool CarvedBox(const NavigationObstacle& obstacle, Vector3& lo, Vector3& hi);
// Tells the log of a walker left out of a crowd that holds `room`.
void LogNoRoom(const NavigationAgent& agent, int room);
// Tells the log when the walkers a surface expects are more than its room.
void LogShortRoom(const NavigationSurface& surface, int expected, int room);

}  // namespace Detail
}  // namespace Engine
