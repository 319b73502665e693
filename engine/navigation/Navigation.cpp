// The navigation mesh and the agents that walk it.
//   The crowd     Detour's tile cache, crowd and queries, stepped each frame
//   Baking        Recast's tiles, kept as text in the bake asset
//   The surface   making the mesh from its bake, or building it
//   Obstacles     carving and stopping carving at run time
//   Agents        destinations, velocity and direct moves
#include "engine/navigation/Navigation.h"
#include "engine/navigation/NavigationCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <fmt/core.h>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"

namespace Engine {

using Detail::GatherOf;
using Detail::Geometry;
using Detail::HashOf;

namespace {

Navigation* g_navigation = nullptr;
constexpr unsigned short kWalkable = 1;
constexpr unsigned char kFullUpdate = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                      DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                      DT_CROWD_SEPARATION;
// Near where the camera looks every agent steers (and avoids the others)
// every frame. Away from it agents take turns, about this many a frame and
// each at least every other frame, and keep their velocity along the
// surface in between: a big crowd costs what the part in view costs.
constexpr uint32_t kFarSteeredPerFrame = 24;
constexpr float kNearReach = 22.0f;
// A far agent with nowhere to go, at rest (a minion waiting for a bush),
// takes its turn this many times less often: it only answers a push.
constexpr uint32_t kRestingSlower = 4;
// With this many walkers in view (ten huts' minions; an island of our own
// has a handful) those in view steer together every other step and coast
// along the surface in between, so each still moves every frame and one
// that steers sees every other in view. Twice the acceleration a turn
// keeps their starts and stops as quick.
constexpr uint32_t kCrowdedInView = 12;
constexpr uint32_t kCrowdedNearTurns = 2;

// Where the camera looks on the ground: the character is there.
bool Focus(Vector3& focus) {
    const Camera* camera = Camera::Current();
    if (!camera) {
        return false;
    }
    const Transform* t = camera->GetTransform();
    const Vector3 eye = t->Position();
    const Vector3 forward = t->Forward();
    // Follows the view ray down to the plane y = 0: from a height of 10 with forward.y at -0.5 it
    // goes 20 units along. A level or upward view would meet the plane far off or not at all, so
    // it falls back to the eye itself; the -0.05 limit keeps the ray within 20 times the eye's
    // height.
    focus = forward.y < -0.05f ? eye + forward * (-eye.y / forward.y) : eye;
    return true;
}

// --- The crowd -----------------------------------------------------------------

// Tiles are kept packed by runs, as the bake holds them. While the
// obstacles of a start are taken in (`skipping`), no tile unpacks: the tile
// cache then notes which tiles each obstacle touches without making them.
struct RunCompressor final : dtTileCacheCompressor {
    bool skipping = false;
    int maxCompressedSize(const int bufferSize) override {
        return bufferSize + bufferSize / 128 + 1;  // plain bytes at worst
    }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        const std::vector<unsigned char> packed =
            Detail::Pack(buffer, static_cast<size_t>(bufferSize));
        if (packed.size() > static_cast<size_t>(maxCompressedSize)) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(compressed, packed.data(), packed.size());
        *compressedSize = static_cast<int>(packed.size());
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        if (skipping) {
            return DT_FAILURE;
        }
        // The buffer has room for a layer's heights, areas and connections
        // and the regions the tile cache works out: the first three unpack
        // whole, or the layer is broken.
        const size_t expected = static_cast<size_t>(maxBufferSize) / 4 * 3;
        unpacked.clear();
        if (!Detail::Unpack(compressed, static_cast<size_t>(compressedSize), expected, unpacked) ||
            unpacked.size() != expected) {
            return DT_FAILURE | DT_INVALID_PARAM;
        }
        std::memcpy(buffer, unpacked.data(), unpacked.size());
        *bufferSize = static_cast<int>(expected);
        return DT_SUCCESS;
    }
    std::vector<unsigned char> unpacked;
};

// Every polygon of a built tile is walkable ground.
struct WalkableFlags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
                // Area 0 has the filter's default cost, as no area costs are set on it.
                polyAreas[i] = 0;
            }
            polyFlags[i] = kWalkable;
        }
    }
};

// Detour hands points out as three bare floats. The other way round the code passes &v.x, which
// relies on a Vector3 holding x, y and z side by side.
Vector3 V(const float* p) {
    return Vector3(p[0], p[1], p[2]);
}

}  // namespace

struct Navigation::Impl {
    RunCompressor compressor;
    WalkableFlags meshProcess;
    dtTileCacheAlloc allocator;
    dtNavMesh* mesh = nullptr;
    dtTileCache* tileCache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    float extents[3] = {2.0f, 4.0f, 2.0f};
    // What the tiles cover on the ground (x and z): an obstacle carves
    // only inside it, however far its box reaches.
    float coverLow[2] = {0.0f, 0.0f};
    float coverHigh[2] = {0.0f, 0.0f};
    std::vector<NavigationObstacle*> obstacles;
    // Obstacles the tile cache had no room to take in yet (it takes a few
    // dozen changes at a time); they are offered again after each update.
    std::vector<NavigationObstacle*> waiting;
    std::vector<NavigationObstacle*> retrying;
    std::vector<NavigationAgent*> agents;
    bool pending = false;
    uint32_t turn = 0;  // counts crowd steps, for the far agents' turns
    std::vector<dtCrowdAgent*> coasting;
    // By crowd place: out of view, out of this step and at rest, so its
    // object stays where it stands (most of ten huts' minions waiting).
    std::vector<uint8_t> standing;
    int room = 0;  // the crowd's places
    // Changes whenever the mesh may have: a tile carved or made again, a
    // mesh made or let go.
    uint32_t meshVersion = 1;

    Impl() {
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Release(); }

    void Release() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeTileCache(tileCache);
        dtFreeNavMesh(mesh);
        ++meshVersion;
        crowd = nullptr;
        room = 0;
        query = nullptr;
        tileCache = nullptr;
        mesh = nullptr;
        for (NavigationAgent* a : agents) {
            a->_index = -1;
        }
        for (NavigationObstacle* o : obstacles) {
            o->_ref = 0;
        }
        waiting.clear();
    }

    // Searches a box reaching this far to each side of the point, and at least 4 up and down, so a
    // point well above or below the ground is still found. The output point is written only on
    // success; a reference of 0 means that the search ran but met no polygon.
    bool Nearest(const Vector3& p, dtPolyRef& ref, Vector3& on, float reach) const {
        if (!query) {
            return false;
        }
        const float ext[3] = {reach, std::max(reach, 4.0f), reach};
        float nearest[3];
        if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || !ref) {
            return false;
        }
        on = V(nearest);
        return true;
    }

    // Offers the obstacle's box, kept to the tiles that exist, to the tile
    // cache: a box far bigger than the island would have it walk every tile
    // it could ever hold.
    dtStatus AddBox(const NavigationObstacle& o, dtObstacleRef& ref) const {
        Vector3 lo, hi;
        if (!Detail::CarvedBox(o, lo, hi)) {
            return DT_SUCCESS;  // carves nothing, said so
        }
        lo.x = std::clamp(lo.x, coverLow[0], coverHigh[0]);
        hi.x = std::clamp(hi.x, coverLow[0], coverHigh[0]);
        lo.z = std::clamp(lo.z, coverLow[1], coverHigh[1]);
        hi.z = std::clamp(hi.z, coverLow[1], coverHigh[1]);
        return tileCache->addBoxObstacle(&lo.x, &hi.x, &ref);
    }

    void AddObstacle(NavigationObstacle* o) {
        if (!tileCache || o->_ref || !o->carving) {
            return;
        }
        dtObstacleRef ref = 0;
        const dtStatus status = AddBox(*o, ref);
        if (dtStatusSucceed(status)) {
            o->_ref = ref;
            pending = pending || ref != 0;
        } else if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
            if (std::find(waiting.begin(), waiting.end(), o) == waiting.end()) {
                waiting.push_back(o);
            }
            pending = true;
        } else {
            Log::Warning(
                "The obstacle could not be added: the surface holds no more (its "
                "maxObstacles)",
                o);
        }
    }

    void RemoveObstacle(NavigationObstacle* o) {
        if (tileCache && o->_ref) {
            tileCache->removeObstacle(o->_ref);
            pending = true;
        }
        o->_ref = 0;
        // It may be waiting without a reference yet. Left in the list, it would be carved after
        // being switched off, or be used after it is gone.
        waiting.erase(std::remove(waiting.begin(), waiting.end(), o), waiting.end());
    }

    // Takes the tile cache's changes in, then offers it the obstacles that
    // waited for room.
    void Update(float deltaTime) {
        bool upToDate = true;
        if (pending) {
            ++meshVersion;
        }
        tileCache->update(deltaTime, mesh, &upToDate);
        pending = !upToDate;
        if (!waiting.empty()) {
            // Once the tile cache is full again the rest wait as they are.
            retrying.swap(waiting);
            for (NavigationObstacle* o : retrying) {
                if (waiting.empty()) {
                    AddObstacle(o);
                } else {
                    waiting.push_back(o);
                }
            }
            retrying.clear();
        }
    }

    void AddAgent(NavigationAgent* a) {
        if (!crowd || a->_index >= 0) {
            return;
        }
        dtPolyRef ref = 0;
        Vector3 on;
        if (!Nearest(a->GetTransform()->Position(), ref, on, 2.0f)) {
            Log::Warning("The agent is not on the navigation mesh", a);
            return;
        }
        dtCrowdAgentParams params{};
        params.radius = a->radius;
        params.height = a->height;
        params.maxAcceleration = a->acceleration;
        params.maxSpeed = a->speed;
        params.collisionQueryRange = a->radius * 12.0f;
        params.pathOptimizationRange = a->radius * 30.0f;
        params.updateFlags = kFullUpdate;
        params.obstacleAvoidanceType = 0;
        params.separationWeight = 2.0f;
        a->_index = crowd->addAgent(&on.x, &params);
        if (a->_index < 0) {
            if (!a->_waitsForRoom) {
                Detail::LogNoRoom(*a, room);
            }
            a->_waitsForRoom = true;
            return;
        }
        a->_waitsForRoom = false;
        a->GetTransform()->SetPosition(on);
    }

    void RemoveAgent(NavigationAgent* a) {
        a->_waitsForRoom = false;
        if (!crowd || a->_index < 0) {
            a->_index = -1;
            return;
        }
        crowd->removeAgent(a->_index);
        a->_index = -1;
        // The place it leaves goes to the first walker that found none.
        for (NavigationAgent* waiting : agents) {
            if (waiting->_waitsForRoom) {
                AddAgent(waiting);
                break;
            }
        }
    }
};

// _previous takes the old pointer in the initialiser list, before the body replaces it.
Navigation::Navigation() : _impl(std::make_unique<Impl>()), _previous(g_navigation) {
    g_navigation = this;
}

Navigation::~Navigation() {
    g_navigation = _previous;
}

Navigation* Navigation::Current() noexcept {
    return g_navigation;
}

bool Navigation::HasMesh() const {
    return _impl->mesh != nullptr;
}

bool Navigation::ObstaclesPending() const {
    return _impl->pending;
}

int Navigation::CrowdRoom() const {
    return _impl->room;
}

// Leaves onMesh as it was when nothing is within reach.
bool Navigation::NearestPoint(const Vector3& point, Vector3& onMesh, float reach) const {
    dtPolyRef ref = 0;
    return _impl->Nearest(point, ref, onMesh, reach);
}

// The corners run from the start to the end, both moved onto the mesh. They are cleared first, so
// a false return leaves the list empty.
bool Navigation::FindPath(const Vector3& from, const Vector3& to,
                          std::vector<Vector3>& corners) const {
    corners.clear();
    dtPolyRef start = 0, end = 0;
    Vector3 a, b;
    if (!_impl->Nearest(from, start, a, 2.0f) || !_impl->Nearest(to, end, b, 2.0f)) {
        return false;
    }
    dtPolyRef polys[512];
    int count = 0;
    _impl->query->findPath(start, end, &a.x, &b.x, &_impl->filter, polys, &count, 512);
    // Detour gives back the way to the nearest polygon it could reach when the goal itself is cut
    // off, so a count alone does not prove arrival. A way of more than 512 polygons also ends
    // short of the goal and is refused here.
    if (count == 0 || polys[count - 1] != end) {
        return false;  // no way there, or only part of the way
    }
    float points[3 * 128];
    int n = 0;
    _impl->query->findStraightPath(&a.x, &b.x, polys, count, points, nullptr, nullptr, &n, 128);
    for (int i = 0; i < n; ++i) {
        corners.push_back(V(points + 3 * i));
    }
    return !corners.empty();
}

void Navigation::Step(float deltaTime) {
    Impl& d = *_impl;
    if (!d.mesh) {
        return;
    }
    if (d.tileCache) {
        d.Update(deltaTime);
    }
    if (!d.crowd || deltaTime <= 0.0f) {
        return;
    }
    Vector3 focus;
    const bool focused = Focus(focus);
    auto far = [&](const dtCrowdAgent* agent) {
        const float dx = agent->npos[0] - focus.x, dz = agent->npos[2] - focus.z;
        return focused && dx * dx + dz * dz > kNearReach * kNearReach;
    };
    uint32_t farCount = 0, nearCount = 0;
    for (NavigationAgent* a : d.agents) {
        if (a->_index >= 0) {
            const bool isFar = far(d.crowd->getAgent(a->_index));
            farCount += isFar;
            nearCount += !isFar;
        }
    }
    const uint32_t turns =
        std::max<uint32_t>(2, (farCount + kFarSteeredPerFrame - 1) / kFarSteeredPerFrame);
    const uint32_t nearTurns = nearCount >= kCrowdedInView ? kCrowdedNearTurns : 1;
    ++d.turn;
    for (NavigationAgent* a : d.agents) {
        if (a->_index < 0) {
            continue;
        }
        dtCrowdAgent* agent = d.crowd->getEditableAgent(a->_index);
        agent->params.maxSpeed = a->speed;
        const bool resting = (agent->targetState == DT_CROWDAGENT_TARGET_NONE ||
                              (agent->targetState == DT_CROWDAGENT_TARGET_VELOCITY &&
                               dtVlenSqr(agent->targetPos) == 0.0f)) &&
                             dtVlenSqr(agent->vel) < 1e-8f;
        const bool isFar = far(agent);
        const uint32_t period = resting ? turns * kRestingSlower : turns;
        const bool coasts = isFar ? (d.turn + static_cast<uint32_t>(a->_index)) % period != 0
                                  : d.turn % nearTurns != 0;
        agent->params.maxAcceleration = a->acceleration * static_cast<float>(isFar ? 1 : nearTurns);
        if (coasts) {
            agent->active = false;  // out of this step; it coasts below
            d.coasting.push_back(agent);
        }
        d.standing[static_cast<size_t>(a->_index)] = coasts && isFar && resting;
        if (a->stopped != a->_stoppedApplied) {
            a->_stoppedApplied = a->stopped;
            if (a->stopped) {
                d.crowd->resetMoveTarget(a->_index);
            } else if (a->_hasDestination) {
                a->SetDestination(a->_destination);
            }
        }
    }
    d.crowd->update(deltaTime, nullptr);
    for (dtCrowdAgent* agent : d.coasting) {
        agent->active = true;
        if (agent->state == DT_CROWDAGENT_STATE_WALKING && dtVlenSqr(agent->vel) > 1e-8f) {
            float target[3];
            dtVmad(target, agent->npos, agent->vel, deltaTime);
            if (agent->corridor.movePosition(target, d.query, &d.filter)) {
                dtVcopy(agent->npos, agent->corridor.getPos());
            }
        }
    }
    d.coasting.clear();
    for (NavigationAgent* a : d.agents) {
        if (a->_index < 0 || d.standing[static_cast<size_t>(a->_index)]) {
            continue;
        }
        const dtCrowdAgent* agent = d.crowd->getAgent(a->_index);
        Transform* t = a->GetTransform();
        t->SetPosition(V(agent->npos));
        const Vector3 velocity = V(agent->vel);
        if (a->turns && glm::length(Vector2(velocity.x, velocity.z)) > 0.05f) {
            const float yaw = glm::degrees(std::atan2(velocity.x, velocity.z));
            t->SetRotation(QuaternionFromEuler(Vector3(0, yaw, 0)));
        }
    }
}

namespace {

// The tiles of a mesh: where they start, how many a side, each layer as
// the tile cache keeps it.
struct Tiles {
    float origin[3] = {0, 0, 0};
    int tilesX = 0, tilesY = 0;
    std::vector<std::vector<unsigned char>> layers;
    std::vector<Detail::FinishedTile> finished;  // from a bake, one a layer
};

// --- Baking --------------------------------------------------------------------

// A layer as the tile cache keeps it: its header, then its heights, areas
// and connections, a byte a cell each, packed by runs.
constexpr size_t kLayerHeader = (sizeof(dtTileCacheLayerHeader) + 3) & ~size_t(3);
// A polygon reference has 22 bits for the tile and the polygon; fewer than
// 256 polygons a tile is a surface cut too fine to walk.
constexpr int kMaxTileBits = 14;

std::string Number(float value) {
    return fmt::format("{}", value);
}

// Recast's settings from the surface's fields.
rcConfig ConfigOf(const NavigationSurface& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;
    return cfg;
}

// The bits a polygon reference needs for the tiles of a grid.
int TileBits(int64_t maxTiles) {
    int bits = 0;
    while ((int64_t(1) << bits) < maxTiles) {
        ++bits;
    }
    return bits;
}

int64_t MaxTiles(int tilesX, int tilesY) {
    return int64_t(tilesX) * tilesY * Detail::kLayersPerTile;
}

// Whether the geometry's grid of tiles can be made into a mesh, checked
// before any tile is: false, with the field to change logged, when it is
// more cells than are counted or more tiles than a mesh numbers.
bool GridFits(const NavigationSurface& s, const Detail::TileGrid& grid) {
    if (!(grid.cellsX <= Detail::kMaxGridCells && grid.cellsZ <= Detail::kMaxGridCells)) {
        Log::Error(fmt::format("The navigation surface is not built: cellSize: {:.0f} by {:.0f} "
                               "cells of {} are more than {:.0f} a side",
                               grid.cellsX, grid.cellsZ, Number(s.cellSize), Detail::kMaxGridCells),
                   &s);
        return false;
    }
    if (TileBits(MaxTiles(grid.tilesX, grid.tilesY)) > kMaxTileBits) {
        Log::Error(fmt::format("The navigation surface is not built: tileSize: {} by {} tiles of "
                               "{} cells are more than the mesh can number; raise cellSize or "
                               "tileSize",
                               grid.tilesX, grid.tilesY, s.tileSize),
                   &s);
        return false;
    }
    return true;
}

// Rasterises the geometry tile by tile into tile cache layers.
bool BuildTiles(const NavigationSurface& s, const Geometry& g, const Detail::TileGrid& grid,
                Tiles& out) {
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(g.tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(g.verts.data(), nverts, bmin, bmax);
    rcConfig cfg = ConfigOf(s);
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcVcopy(out.origin, bmin);
    out.tilesX = grid.tilesX;
    out.tilesY = grid.tilesY;
    out.layers.clear();

    RunCompressor compressor;
    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris));
    const float cs = s.cellSize;
    for (int ty = 0; ty < out.tilesY; ++ty) {
        for (int tx = 0; tx < out.tilesX; ++tx) {
            rcConfig tcfg = cfg;
            tcfg.bmin[0] = bmin[0] + tx * s.tileSize * cs - cfg.borderSize * cs;
            tcfg.bmin[2] = bmin[2] + ty * s.tileSize * cs - cfg.borderSize * cs;
            tcfg.bmax[0] = bmin[0] + (tx + 1) * s.tileSize * cs + cfg.borderSize * cs;
            tcfg.bmax[2] = bmin[2] + (ty + 1) * s.tileSize * cs + cfg.borderSize * cs;
            rcHeightfield* solid = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
            bool ok = solid && chf && layers &&
                      rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin,
                                          tcfg.bmax, tcfg.cs, tcfg.ch);
            if (ok) {
                std::fill(areas.begin(), areas.end(), 0);
                rcMarkWalkableTriangles(&ctx, tcfg.walkableSlopeAngle, g.verts.data(), nverts,
                                        g.tris.data(), ntris, areas.data());
                ok = rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(),
                                          ntris, *solid, tcfg.walkableClimb);
            }
            if (ok) {
                rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
                rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
                rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);
                ok = rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb,
                                               *solid, *chf) &&
                     rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf) &&
                     rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight,
                                              *layers);
            }
            for (int i = 0; ok && i < layers->nlayers; ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                rcVcopy(header.bmin, layer.bmin);
                rcVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights,
                                                         layer.areas, layer.cons, &data, &size))) {
                    ok = false;
                } else {
                    out.layers.emplace_back(data, data + size);
                }
                dtFree(data);
            }
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightfieldLayerSet(layers);
            if (!ok) {
                Log::Error(fmt::format("The navigation tile {}, {} could not be built", tx, ty),
                           &s);
                return false;
            }
        }
    }
    return true;
}

// The key of the obstacles carving each layer as the tile cache has taken
// them in: the same boxes on a tile, in any order, give the same key.
std::vector<uint64_t> ObstacleKeys(const Navigation::Impl& d,
                                   const std::vector<dtCompressedTileRef>& refs) {
    const dtTileCache& cache = *d.tileCache;
    std::vector<int> layerOf(static_cast<size_t>(cache.getTileCount()), -1);
    for (size_t i = 0; i < refs.size(); ++i) {
        layerOf[cache.decodeTileIdTile(refs[i])] = static_cast<int>(i);
    }
    std::vector<uint64_t> sums(refs.size(), 0), counts(refs.size(), 0);
    for (int i = 0; i < cache.getObstacleCount(); ++i) {
        const dtTileCacheObstacle* ob = cache.getObstacle(i);
        if (ob->state == DT_OBSTACLE_EMPTY || ob->state == DT_OBSTACLE_REMOVING) {
            continue;
        }
        float box[6];
        rcVcopy(box, ob->box.bmin);
        rcVcopy(box + 3, ob->box.bmax);
        const uint64_t h = Detail::MixWords(ob->type, box, sizeof box);
        for (int t = 0; t < ob->ntouched; ++t) {
            const unsigned slot = cache.decodeTileIdTile(ob->touched[t]);
            if (slot < layerOf.size() && layerOf[slot] >= 0) {
                sums[static_cast<size_t>(layerOf[slot])] += h;
                ++counts[static_cast<size_t>(layerOf[slot])];
            }
        }
    }
    std::vector<uint64_t> keys(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        const uint64_t both[2] = {sums[i], counts[i]};
        keys[i] = Detail::MixWords(Detail::kHashStart, both, sizeof both);
    }
    return keys;
}

// Makes the tile cache and the mesh from `tiles`, the obstacles carved in:
// those of the navigation, or `carved` when given (a bake's, which keeps no
// reference to them). Each tile whose obstacles are those its finished tile
// was carved with is taken finished; the others are made from their layers,
// each once, and counted in `made`. `keys` are each layer's obstacles. A
// tile the tile cache does not take is named in `failedTile`: from a bake,
// it fails the whole; built here, it stays out (a hole, with a warning).
// Other failures are logged. The navigation is released when it fails.
bool MakeMesh(Navigation::Impl& d, const NavigationSurface& s, const Tiles& tiles, bool fromBake,
              std::string& failedTile, int& made,
              const std::vector<const NavigationObstacle*>* carved = nullptr,
              std::vector<uint64_t>* keys = nullptr) {
    made = 0;
    const float tileSpan = static_cast<float>(s.tileSize) * s.cellSize;
    d.coverLow[0] = tiles.origin[0];
    d.coverLow[1] = tiles.origin[2];
    d.coverHigh[0] = tiles.origin[0] + static_cast<float>(tiles.tilesX) * tileSpan;
    d.coverHigh[1] = tiles.origin[2] + static_cast<float>(tiles.tilesY) * tileSpan;

    dtTileCacheParams tcp{};
    rcVcopy(tcp.orig, tiles.origin);
    tcp.cs = s.cellSize;
    tcp.ch = s.cellHeight;
    tcp.width = s.tileSize;
    tcp.height = s.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentMaxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = static_cast<int>(MaxTiles(tiles.tilesX, tiles.tilesY));
    tcp.maxObstacles = s.maxObstacles;
    d.tileCache = dtAllocTileCache();
    if (!d.tileCache ||
        dtStatusFailed(d.tileCache->init(&tcp, &d.allocator, &d.compressor, &d.meshProcess))) {
        Log::Error("The navigation tile cache could not be made", &s);
        d.Release();
        return false;
    }

    dtNavMeshParams nmp{};
    rcVcopy(nmp.orig, tiles.origin);
    nmp.tileWidth = tileSpan;
    nmp.tileHeight = tileSpan;
    nmp.maxTiles = tcp.maxTiles;
    // A big island's many tiles leave fewer bits for each tile's polygons.
    nmp.maxPolys = 1 << std::min(kMaxTileBits, 22 - TileBits(nmp.maxTiles));
    d.mesh = dtAllocNavMesh();
    if (!d.mesh || dtStatusFailed(d.mesh->init(&nmp))) {
        Log::Error("The navigation mesh could not be made", &s);
        d.Release();
        return false;
    }
    std::vector<dtCompressedTileRef> refs(tiles.layers.size(), 0);
    for (size_t i = 0; i < tiles.layers.size(); ++i) {
        const auto& layer = tiles.layers[i];
        const int size = static_cast<int>(layer.size());
        auto* data = size > 0 ? static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM)) : nullptr;
        if (data) {
            std::memcpy(data, layer.data(), layer.size());
        }
        if (!data || dtStatusFailed(
                         d.tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, &refs[i]))) {
            dtFree(data);
            failedTile = fmt::format("tiles[{}]", i);
            if (!fromBake) {
                Log::Error("A navigation tile could not be added", &s);
            }
            d.Release();
            return false;
        }
    }
    // The obstacles go in first, the tile cache only noting the tiles each
    // touches: then every tile is made once, carved.
    d.compressor.skipping = true;
    if (carved) {
        for (const NavigationObstacle* o : *carved) {
            dtObstacleRef ref = 0;
            while (dtStatusDetail(d.AddBox(*o, ref), DT_BUFFER_TOO_SMALL)) {
                d.Update(0.0f);
            }
        }
    } else {
        for (NavigationObstacle* o : d.obstacles) {
            d.AddObstacle(o);
        }
    }
    d.pending = true;
    for (int i = 0; i < (1 << 24) && d.pending; ++i) {
        d.Update(0.0f);
    }
    d.compressor.skipping = false;

    const std::vector<uint64_t> obstacleKeys = ObstacleKeys(d, refs);
    for (size_t i = 0; i < tiles.layers.size(); ++i) {
        const bool finished =
            i < tiles.finished.size() && tiles.finished[i].obstacles == obstacleKeys[i];
        if (finished && tiles.finished[i].bytes.empty()) {
            continue;  // carved away whole
        }
        if (finished) {
            const auto& bytes = tiles.finished[i].bytes;
            const int size = static_cast<int>(bytes.size());
            auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
            if (data) {
                std::memcpy(data, bytes.data(), bytes.size());
            }
            if (!data ||
                dtStatusFailed(d.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                failedTile = fmt::format("finishedTiles[{}]", i);
                d.Release();
                return false;
            }
            continue;
        }
        ++made;
        if (dtStatusSucceed(d.tileCache->buildNavMeshTile(refs[i], d.mesh))) {
            continue;
        }
        const auto* header = d.tileCache->getTileByRef(refs[i])->header;
        failedTile = fmt::format("tile {}, {}", header->tx, header->ty);
        if (fromBake) {
            d.Release();
            return false;
        }
        Log::Warning(fmt::format("The navigation tile {}, {} could not be made: the surface "
                                 "has a hole there",
                                 header->tx, header->ty),
                     &s);
    }
    if (keys) {
        *keys = obstacleKeys;
    }
    return true;
}

// A finished tile as the bake keeps it: the links and each polygon's first
// link are made again as the tile joins a mesh, so they go as nothing (the
// tile as the tile cache made it, before it joined) and pack away.
std::vector<unsigned char> Settled(const dtMeshTile& tile) {
    std::vector<unsigned char> bytes(tile.data, tile.data + tile.dataSize);
    const dtMeshHeader& h = *tile.header;
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    const size_t polys = align(sizeof(dtMeshHeader)) + align(12 * size_t(h.vertCount));
    const size_t links = polys + align(sizeof(dtPoly) * size_t(h.polyCount));
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, bytes.data() + polys + sizeof p * size_t(i), sizeof p);
        p.firstLink = 0;
        std::memcpy(bytes.data() + polys + sizeof p * size_t(i), &p, sizeof p);
    }
    std::memset(bytes.data() + links, 0, sizeof(dtLink) * size_t(h.maxLinkCount));
    return bytes;
}

}  // namespace

std::string Detail::LayerProblem(const NavigationSurface& s, const Detail::TileGrid& grid,
                                 const NavigationBake& bake,
                                 const std::vector<unsigned char>& layer,
                                 Detail::LayerPlace& place) {
    if (layer.size() < kLayerHeader) {
        return fmt::format("{} bytes are not a tile layer: its header alone is {}", layer.size(),
                           kLayerHeader);
    }
    dtTileCacheLayerHeader h;
    std::memcpy(&h, layer.data(), sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) {
        return "is not a tile layer of this version: it begins otherwise";
    }
    if (h.tx < 0 || h.ty < 0 || h.tx >= grid.tilesX || h.ty >= grid.tilesY) {
        return fmt::format("its tile {}, {} is outside the {} by {} tiles", h.tx, h.ty, grid.tilesX,
                           grid.tilesY);
    }
    if (h.tlayer < 0 || h.tlayer >= static_cast<int>(bake.tiles.size())) {
        return fmt::format("its layer number {} is outside 0 to {}", h.tlayer,
                           bake.tiles.size() - 1);
    }
    if (h.width != s.tileSize || h.height != s.tileSize) {
        return fmt::format("{} by {} cells are not the {} by {} of tileSize", h.width, h.height,
                           s.tileSize, s.tileSize);
    }
    const size_t cells = size_t(h.width) * h.height;
    std::vector<unsigned char> grids;
    if (!Detail::Unpack(layer.data() + kLayerHeader, layer.size() - kLayerHeader, 3 * cells,
                        grids) ||
        grids.size() != 3 * cells) {
        return fmt::format(
            "its {} bytes after the header do not unpack to the {} of a layer of {} "
            "by {} cells",
            layer.size() - kLayerHeader, 3 * cells, h.width, h.height);
    }
    if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height ||
        h.hmin > h.hmax) {
        return "its usable cells reach beyond its own";
    }
    const float span = static_cast<float>(s.tileSize) * s.cellSize;
    const float x0 = bake.origin.x + static_cast<float>(h.tx) * span;
    const float z0 = bake.origin.z + static_cast<float>(h.ty) * span;
    auto near = [&](float v, float at) { return std::abs(v - at) <= s.cellSize * 0.5f; };
    if (!near(h.bmin[0], x0) || !near(h.bmin[2], z0) || !near(h.bmax[0], x0 + span) ||
        !near(h.bmax[2], z0 + span) || !std::isfinite(h.bmin[1]) || !std::isfinite(h.bmax[1]) ||
        h.bmin[1] > h.bmax[1]) {
        return fmt::format("its bounds are not those of its tile {}, {}", h.tx, h.ty);
    }
    // The tile cache follows a connection without looking where it leads:
    // one out of the layer would read beyond it.
    // Only the cells along the edges can.
    const unsigned char* cons = grids.data() + 2 * cells;
    for (int y = 0; y < h.height; ++y) {
        const int step = y == 0 || y == h.height - 1 ? 1 : std::max(1, h.width - 1);
        for (int x = 0; x < h.width; x += step) {
            const int c = cons[x + y * h.width] & 0xf;  // towards -x, +z, +x, -z
            if ((x == 0 && (c & 1)) || (y == h.height - 1 && (c & 2)) ||
                (x == h.width - 1 && (c & 4)) || (y == 0 && (c & 8))) {
                return fmt::format("its cell {}, {} connects across the layer's edge", x, y);
            }
        }
    }
    place = Detail::LayerPlace{h.tx, h.ty, h.tlayer};
    return {};
}

std::string Detail::FinishedTileProblem(const NavigationSurface& s, const Detail::LayerPlace& place,
                                        const std::vector<unsigned char>& tile) {
    if (tile.size() < sizeof(dtMeshHeader)) {
        return fmt::format("{} bytes are not a finished tile: its header alone is {}", tile.size(),
                           sizeof(dtMeshHeader));
    }
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        return "is not a finished tile of this version: it begins otherwise";
    }
    if (h.x != place.tx || h.y != place.ty || h.layer != place.layer) {
        return fmt::format("it is tile {}, {}, layer {}, not that of its layer ({}, {}, layer {})",
                           h.x, h.y, h.layer, place.tx, place.ty, place.layer);
    }
    // What the tile cache makes: polygons with their detail, no tree, no links off the mesh.
    if (h.polyCount < 1 || h.vertCount < 3 || h.maxLinkCount < 1 || h.detailVertCount < 0 ||
        h.detailTriCount < 0 || h.detailMeshCount != h.polyCount || h.bvNodeCount != 0 ||
        h.offMeshConCount != 0 || h.polyCount > 65535 || h.vertCount > 65535 ||
        h.maxLinkCount > (1 << 24) || h.detailVertCount > (1 << 24) ||
        h.detailTriCount > (1 << 24)) {
        return "its counts are not those of a tile the tile cache makes";
    }
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    const size_t verts = align(sizeof(dtMeshHeader)),
                 polys = verts + align(12 * size_t(h.vertCount));
    const size_t links = polys + align(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t details = links + align(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailVerts = details + align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailTris = detailVerts + align(12 * size_t(h.detailVertCount));
    const size_t end = detailTris + align(4 * size_t(h.detailTriCount));
    if (tile.size() != end) {
        return fmt::format("{} bytes are not the {} its counts make", tile.size(), end);
    }
    const float span = static_cast<float>(s.tileSize) * s.cellSize;
    for (int i = 0; i < 3 * h.vertCount; ++i) {
        float v;
        std::memcpy(&v, tile.data() + verts + 4 * size_t(i), 4);
        const int axis = i % 3;
        if (!std::isfinite(v) || v < h.bmin[axis] - span || v > h.bmax[axis] + span) {
            return fmt::format("its vertex {} lies outside the tile", i / 3);
        }
    }
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, tile.data() + polys + sizeof p * size_t(i), sizeof p);
        dtPolyDetail pd;
        std::memcpy(&pd, tile.data() + details + sizeof pd * size_t(i), sizeof pd);
        bool fits = p.vertCount >= 3 && p.vertCount <= DT_VERTS_PER_POLYGON &&
                    p.getType() == DT_POLYTYPE_GROUND &&
                    size_t(pd.vertBase) + pd.vertCount <= size_t(h.detailVertCount) &&
                    size_t(pd.triBase) + pd.triCount <= size_t(h.detailTriCount);
        for (int j = 0; fits && j < p.vertCount; ++j) {
            const unsigned short nei = p.neis[j];
            fits = p.verts[j] < h.vertCount &&
                   ((nei & DT_EXT_LINK) ? (nei & ~DT_EXT_LINK) <= 7 : nei <= h.polyCount);
        }
        for (unsigned t = 0; fits && t < pd.triCount; ++t) {
            const unsigned char* tri = tile.data() + detailTris + 4 * (size_t(pd.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                fits = fits && tri[k] < p.vertCount + pd.vertCount;
            }
        }
        if (!fits) {
            return fmt::format("its polygon {} reaches beyond the tile's vertices or neighbours",
                               i);
        }
    }
    return {};
}

bool NavigationSurface::Bake(NavigationBake& into,
                             const std::vector<const SceneObject*>& roots) const {
    if (!Detail::SettingsFit(*this)) {
        return false;
    }
    const Geometry geometry = GatherOf(*this);
    if (geometry.tris.empty()) {
        Log::Warning("No walkable geometry under the navigation surface", this);
        return false;
    }
    const Detail::TileGrid grid = Detail::GridOf(*this, geometry);
    Tiles tiles;
    if (!GridFits(*this, grid) || !BuildTiles(*this, geometry, grid, tiles)) {
        return false;
    }
    // The tiles finished apart from the running navigation, with the
    // obstacles that carve as the scene stands.
    Navigation::Impl finished;
    const std::vector<const NavigationObstacle*> carved = Detail::CarvingObstaclesOf(*this, roots);
    std::vector<uint64_t> keys;
    std::string failedTile;
    int made = 0;
    if (!MakeMesh(finished, *this, tiles, false, failedTile, made, &carved, &keys)) {
        return false;
    }
    into.geometryHash = HashOf(*this);
    into.origin = V(tiles.origin);
    into.tilesX = tiles.tilesX;
    into.tilesY = tiles.tilesY;
    into.tiles.clear();
    into.finishedTiles.clear();
    for (size_t i = 0; i < tiles.layers.size(); ++i) {
        const auto& layer = tiles.layers[i];
        into.tiles.push_back(Detail::ToBase64(layer));
        dtTileCacheLayerHeader h;
        std::memcpy(&h, layer.data(), sizeof h);
        std::vector<unsigned char> record(sizeof keys[i]);
        std::memcpy(record.data(), &keys[i], sizeof keys[i]);
        if (const dtMeshTile* tile = finished.mesh->getTileAt(h.tx, h.ty, h.tlayer)) {
            const std::vector<unsigned char> bytes = Settled(*tile);
            const std::vector<unsigned char> packed = Detail::Pack(bytes.data(), bytes.size());
            record.insert(record.end(), packed.begin(), packed.end());
        }
        into.finishedTiles.push_back(Detail::ToBase64(record));
    }
    into.tilesHash = into.TilesHash();
    return true;
}

// --- The surface ---------------------------------------------------------------

bool NavigationSurface::Build() {
    Navigation* nav = Navigation::Current();
    if (!nav) {
        Log::Error("No navigation is running: the surface is not built", this);
        return false;
    }
    if (!Detail::SettingsFit(*this)) {
        return false;
    }
    Navigation::Impl& d = *nav->_impl;
    d.Release();
    _fromBake = false;
    _tilesMade = 0;

    // A bake of this geometry as written needs no look at the geometry: the
    // hash of what it is made from says so.
    Tiles tiles;
    Geometry geometry;
    bool gathered = false;
    if (bake && bake->geometryHash == HashOf(*this)) {
        Detail::TileGrid grid;
        if (bake->tilesHash == bake->TilesHash()) {
            grid = Detail::GridOfBake(*this, *bake);
        } else {
            // Not as baked: the geometry tells what is wrong.
            geometry = GatherOf(*this);
            gathered = true;
            grid = Detail::GridOf(*this, geometry);
        }
        std::vector<std::string> problems;
        if (TileBits(MaxTiles(grid.tilesX, grid.tilesY)) <= kMaxTileBits) {
            Detail::ReadBake(*this, grid, *bake, tiles.layers, tiles.finished,
                             [&](const std::string& field, const std::string& message) {
                                 problems.push_back(field + ": " + message);
                             });
        } else {
            problems.push_back(
                fmt::format("tilesX: {} by {} tiles are more than the mesh can number", grid.tilesX,
                            grid.tilesY));
        }
        _fromBake = problems.empty();
        if (!_fromBake) {
            Log::Warning(fmt::format("The baked navigation mesh does not fit its surface ({}): "
                                     "building it now",
                                     Detail::Listed(problems)),
                         bake);
        }
    } else if (bake) {
        Log::Warning(
            "The baked navigation mesh is stale (the geometry changed since): building it now",
            bake);
    }
    std::string failedTile;
    if (_fromBake) {
        rcVcopy(tiles.origin, &bake->origin.x);
        tiles.tilesX = bake->tilesX;
        tiles.tilesY = bake->tilesY;
        if (!MakeMesh(d, *this, tiles, true, failedTile, _tilesMade)) {
            if (failedTile.empty()) {
                return false;
            }
            // Whatever the checks missed, the geometry is still there.
            Log::Warning(fmt::format("The baked navigation mesh's {} could not be made into the "
                                     "mesh: building it now",
                                     failedTile),
                         bake);
            _fromBake = false;
        }
    }
    if (!_fromBake) {
        if (!gathered) {
            geometry = GatherOf(*this);
        }
        if (geometry.tris.empty()) {
            Log::Warning("No walkable geometry under the navigation surface", this);
            return false;
        }
        const Detail::TileGrid grid = Detail::GridOf(*this, geometry);
        tiles.finished.clear();
        if (!GridFits(*this, grid) || !BuildTiles(*this, geometry, grid, tiles) ||
            !MakeMesh(d, *this, tiles, false, failedTile, _tilesMade)) {
            d.Release();
            return false;
        }
    }

    const int present = static_cast<int>(d.agents.size());
    const int room = CrowdRoom(present);
    Detail::LogShortRoom(*this, std::max(_expectedWalkers, present), room);
    d.query = dtAllocNavMeshQuery();
    d.crowd = dtAllocCrowd();
    if (!d.query || dtStatusFailed(d.query->init(d.mesh, 2048)) || !d.crowd ||
        !d.crowd->init(room, agentRadius * 3.0f, d.mesh)) {
        Log::Error("The navigation query could not be made", this);
        d.Release();
        return false;
    }
    d.room = room;
    d.coasting.reserve(static_cast<size_t>(room));
    d.standing.assign(static_cast<size_t>(room), 0);
    // Avoidance that samples a few directions well is plenty for a small island.
    dtObstacleAvoidanceParams avoidance = *d.crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    d.crowd->setObstacleAvoidanceParams(0, &avoidance);
    for (NavigationObstacle* o : d.obstacles) {
        d.AddObstacle(o);
    }
    // Carve them in before anyone walks.
    for (int i = 0; i < 1024 && d.pending; ++i) {
        d.Update(0.0f);
    }
    for (NavigationAgent* a : d.agents) {
        d.AddAgent(a);
    }
    return true;
}

// Agents and obstacles stay listed with their indices and references reset, ready for the next
// surface that builds.
void NavigationSurface::OnDestroyed() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->Release();
    }
}

// --- Obstacles -----------------------------------------------------------------

void NavigationObstacle::SetCarving(bool on) {
    if (carving == on) {
        return;
    }
    // Set before the call below, because AddObstacle passes over an obstacle whose carving is off.
    // If it is not running only the flag changes, and OnActivate acts on it later.
    carving = on;
    if (Navigation* nav = Navigation::Current(); nav && IsRunning()) {
        on ? nav->_impl->AddObstacle(this) : nav->_impl->RemoveObstacle(this);
    }
}

void NavigationObstacle::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
        // Listed even when there is no mesh yet, so that a later Build finds it.
        nav->_impl->obstacles.push_back(this);
        nav->_impl->AddObstacle(this);
    }
}

void NavigationObstacle::OnDeactivate() {
    if (Navigation* nav = Navigation::Current()) {
        auto& list = nav->_impl->obstacles;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        nav->_impl->RemoveObstacle(this);
    }
}

// --- Agents --------------------------------------------------------------------

void NavigationAgent::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->agents.push_back(this);
    }
}

void NavigationAgent::OnStart() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->AddAgent(this);
    }
}

void NavigationAgent::OnDeactivate() {
    if (Navigation* nav = Navigation::Current()) {
        auto& list = nav->_impl->agents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        nav->_impl->RemoveAgent(this);
    }
}

bool NavigationAgent::SetDestination(const Vector3& target) {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return false;
    }
    Navigation::Impl& d = *nav->_impl;
    dtPolyRef ref = 0;
    Vector3 on;
    if (_asked.mesh == d.meshVersion && target == _asked.point) {
        ref = static_cast<dtPolyRef>(_asked.ref);
        on = _asked.on;
    } else {
        if (!d.Nearest(target, ref, on, 2.0f)) {
            _asked.mesh = 0;
            return false;
        }
        _asked = {target, on, ref, d.meshVersion};
    }
    // The same point again, with its plan still running, keeps that plan: a
    // new request would start the search over and, asked each frame, never
    // finish a long path.
    const dtCrowdAgent* agent = d.crowd->getAgent(_index);
    const bool planned = agent->targetState != DT_CROWDAGENT_TARGET_NONE &&
                         agent->targetState != DT_CROWDAGENT_TARGET_FAILED &&
                         agent->targetState != DT_CROWDAGENT_TARGET_VELOCITY;
    if (!stopped && planned && _hasDestination && on == _destination && agent->targetRef == ref) {
        return true;
    }
    _destination = on;
    _hasDestination = true;
    if (!stopped) {
        d.crowd->requestMoveTarget(_index, ref, &on.x);
    }
    return true;
}

float NavigationAgent::DistanceLeft() const {
    if (!_hasDestination) {
        return 0.0f;
    }
    return glm::length(_destination - GetTransform()->Position());
}

Vector3 NavigationAgent::Velocity() const {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return Vector3(0.0f);
    }
    return V(nav->_impl->crowd->getAgent(_index)->vel);
}

void NavigationAgent::SetVelocity(const Vector3& velocity) {
    if (Navigation* nav = Navigation::Current(); nav && _index >= 0) {
        nav->_impl->crowd->requestMoveVelocity(_index, &velocity.x);
    }
}

void NavigationAgent::Move(const Vector3& displacement) {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return;
    }
    Navigation::Impl& d = *nav->_impl;
    dtCrowdAgent* agent = d.crowd->getEditableAgent(_index);
    const dtPolyRef from = agent->corridor.getFirstPoly();
    const Vector3 start = V(agent->npos);
    const Vector3 goal = start + displacement;
    float result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(d.query->moveAlongSurface(from, &start.x, &goal.x, &d.filter, result,
                                                 visited, &nvisited, 16)) ||
        nvisited == 0) {
        return;
    }
    const dtPolyRef landed = visited[nvisited - 1];
    float h = result[1];
    d.query->getPolyHeight(landed, result, &h);
    result[1] = h;
    agent->corridor.reset(landed, result);
    dtVcopy(agent->npos, result);
    GetTransform()->SetPosition(V(result));
}

}  // namespace Engine
