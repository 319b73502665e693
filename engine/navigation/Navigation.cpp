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

// Where the camera looks on the ground: the character is there.
bool Focus(Vector3& focus) {
    const Camera* camera = Camera::Current();
    if (!camera) {
        return false;
    }
    const Transform* t = camera->GetTransform();
    const Vector3 eye = t->Position();
    const Vector3 forward = t->Forward();
    focus = forward.y < -0.05f ? eye + forward * (-eye.y / forward.y) : eye;
    return true;
}

// --- The crowd -----------------------------------------------------------------

// Tiles are kept as they are: small enough not to need packing.
struct PlainCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every polygon of a built tile is walkable ground.
struct WalkableFlags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
                polyAreas[i] = 0;
            }
            polyFlags[i] = kWalkable;
        }
    }
};

Vector3 V(const float* p) {
    return Vector3(p[0], p[1], p[2]);
}

}  // namespace

struct Navigation::Impl {
    PlainCompressor compressor;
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
    std::vector<NavMeshAgent*> agents;
    bool pending = false;
    uint32_t turn = 0;  // counts crowd steps, for the far agents' turns
    std::vector<dtCrowdAgent*> coasting;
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
        for (NavMeshAgent* a : agents) {
            a->_index = -1;
        }
        for (NavigationObstacle* o : obstacles) {
            o->_ref = 0;
        }
        waiting.clear();
    }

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

    void AddObstacle(NavigationObstacle* o) {
        if (!tileCache || o->_ref || !o->carving) {
            return;
        }
        Vector3 lo, hi;
        if (!Detail::CarvedBox(*o, lo, hi)) {
            return;
        }
        // A box far bigger than the island would have the tile cache walk
        // every tile it could ever hold; the tiles that exist are enough.
        lo.x = std::clamp(lo.x, coverLow[0], coverHigh[0]);
        hi.x = std::clamp(hi.x, coverLow[0], coverHigh[0]);
        lo.z = std::clamp(lo.z, coverLow[1], coverHigh[1]);
        hi.z = std::clamp(hi.z, coverLow[1], coverHigh[1]);
        dtObstacleRef ref = 0;
        const dtStatus status = tileCache->addBoxObstacle(&lo.x, &hi.x, &ref);
        if (dtStatusSucceed(status)) {
            o->_ref = ref;
            pending = true;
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
            retrying.swap(waiting);
            for (NavigationObstacle* o : retrying) {
                AddObstacle(o);
            }
            retrying.clear();
        }
    }

    void AddAgent(NavMeshAgent* a) {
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

    void RemoveAgent(NavMeshAgent* a) {
        a->_waitsForRoom = false;
        if (!crowd || a->_index < 0) {
            a->_index = -1;
            return;
        }
        crowd->removeAgent(a->_index);
        a->_index = -1;
        // The place it leaves goes to the first walker that found none.
        for (NavMeshAgent* waiting : agents) {
            if (waiting->_waitsForRoom) {
                AddAgent(waiting);
                break;
            }
        }
    }
};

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

bool Navigation::NearestPoint(const Vector3& point, Vector3& onMesh, float reach) const {
    dtPolyRef ref = 0;
    return _impl->Nearest(point, ref, onMesh, reach);
}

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
    uint32_t farCount = 0;
    for (NavMeshAgent* a : d.agents) {
        farCount += a->_index >= 0 && far(d.crowd->getAgent(a->_index));
    }
    const uint32_t turns =
        std::max<uint32_t>(2, (farCount + kFarSteeredPerFrame - 1) / kFarSteeredPerFrame);
    ++d.turn;
    for (NavMeshAgent* a : d.agents) {
        if (a->_index < 0) {
            continue;
        }
        dtCrowdAgent* agent = d.crowd->getEditableAgent(a->_index);
        agent->params.maxSpeed = a->speed;
        const bool resting = (agent->targetState == DT_CROWDAGENT_TARGET_NONE ||
                              (agent->targetState == DT_CROWDAGENT_TARGET_VELOCITY &&
                               dtVlenSqr(agent->targetPos) == 0.0f)) &&
                             dtVlenSqr(agent->vel) < 1e-8f;
        const uint32_t period = resting ? turns * kRestingSlower : turns;
        if ((d.turn + static_cast<uint32_t>(a->_index)) % period != 0 && far(agent)) {
            agent->active = false;  // out of this step; it coasts below
            d.coasting.push_back(agent);
        }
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
    for (NavMeshAgent* a : d.agents) {
        if (a->_index < 0) {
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
};

// --- Baking --------------------------------------------------------------------

// A layer as the tile cache keeps it: its header, then its heights, areas
// and connections, a byte a cell each (the plain compressor packs nothing).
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

    PlainCompressor compressor;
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

// Whether every layer of the tile at tx, ty is in the mesh already.
bool MadeAt(const Navigation::Impl& d, int tx, int ty) {
    constexpr int kMostLayers = 32;
    dtCompressedTileRef refs[kMostLayers];
    const int n = d.tileCache->getTilesAt(tx, ty, refs, kMostLayers);
    for (int i = 0; i < n; ++i) {
        const dtCompressedTile* tile = d.tileCache->getTileByRef(refs[i]);
        if (!tile || !tile->header || !d.mesh->getTileAt(tx, ty, tile->header->tlayer)) {
            return false;
        }
    }
    return n > 0;
}

// Makes the tile cache and the mesh from `tiles`, the obstacles carved in. A
// tile the tile cache does not take is named in `failedTile`: from a bake,
// it fails the whole; built here, it stays out (a hole, with a warning).
// Other failures are logged. The navigation is released when it fails.
bool MakeMesh(Navigation::Impl& d, const NavigationSurface& s, const Tiles& tiles, bool fromBake,
              std::string& failedTile) {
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
    for (size_t i = 0; i < tiles.layers.size(); ++i) {
        const auto& layer = tiles.layers[i];
        const int size = static_cast<int>(layer.size());
        auto* data = size > 0 ? static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM)) : nullptr;
        if (data) {
            std::memcpy(data, layer.data(), layer.size());
        }
        if (!data || dtStatusFailed(
                         d.tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            failedTile = fmt::format("tiles[{}]", i);
            if (!fromBake) {
                Log::Error("A navigation tile could not be added", &s);
            }
            d.Release();
            return false;
        }
    }
    // The obstacles go in first: a tile under one is made once, carved,
    // rather than made plain and then made again.
    for (NavigationObstacle* o : d.obstacles) {
        d.AddObstacle(o);
    }
    for (int i = 0; i < 1024 && d.pending; ++i) {
        d.Update(0.0f);
    }
    for (int ty = 0; ty < tiles.tilesY; ++ty) {
        for (int tx = 0; tx < tiles.tilesX; ++tx) {
            if (MadeAt(d, tx, ty) ||
                dtStatusSucceed(d.tileCache->buildNavMeshTilesAt(tx, ty, d.mesh))) {
                continue;
            }
            failedTile = fmt::format("tile {}, {}", tx, ty);
            if (fromBake) {
                d.Release();
                return false;
            }
            Log::Warning(fmt::format("The navigation tile {}, {} could not be made: the surface "
                                     "has a hole there",
                                     tx, ty),
                         &s);
        }
    }
    return true;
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
    if (layer.size() != kLayerHeader + 3 * cells) {
        return fmt::format("{} bytes are not the {} of a layer of {} by {} cells", layer.size(),
                           kLayerHeader + 3 * cells, h.width, h.height);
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
    const unsigned char* cons = layer.data() + kLayerHeader + 2 * cells;
    for (int y = 0; y < h.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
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

bool NavigationSurface::Bake(NavigationBake& into) const {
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
    into.geometryHash = HashOf(*this, geometry);
    into.origin = V(tiles.origin);
    into.tilesX = tiles.tilesX;
    into.tilesY = tiles.tilesY;
    into.tiles.clear();
    for (const auto& layer : tiles.layers) {
        into.tiles.push_back(Detail::ToBase64(layer));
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

    const Geometry geometry = GatherOf(*this);
    if (geometry.tris.empty()) {
        Log::Warning("No walkable geometry under the navigation surface", this);
        return false;
    }
    const Detail::TileGrid grid = Detail::GridOf(*this, geometry);
    if (!GridFits(*this, grid)) {
        return false;
    }
    Tiles tiles;
    if (bake && bake->geometryHash == HashOf(*this, geometry)) {
        std::vector<std::string> problems;
        Detail::ReadBake(*this, grid, *bake, tiles.layers,
                         [&](const std::string& field, const std::string& message) {
                             problems.push_back(field + ": " + message);
                         });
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
        if (!MakeMesh(d, *this, tiles, true, failedTile)) {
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
    if (!_fromBake && (!BuildTiles(*this, geometry, grid, tiles) ||
                       !MakeMesh(d, *this, tiles, false, failedTile))) {
        d.Release();
        return false;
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
    for (NavMeshAgent* a : d.agents) {
        d.AddAgent(a);
    }
    return true;
}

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
    carving = on;
    if (Navigation* nav = Navigation::Current(); nav && IsRunning()) {
        on ? nav->_impl->AddObstacle(this) : nav->_impl->RemoveObstacle(this);
    }
}

void NavigationObstacle::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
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

void NavMeshAgent::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->agents.push_back(this);
    }
}

void NavMeshAgent::OnStart() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->AddAgent(this);
    }
}

void NavMeshAgent::OnDeactivate() {
    if (Navigation* nav = Navigation::Current()) {
        auto& list = nav->_impl->agents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        nav->_impl->RemoveAgent(this);
    }
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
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

float NavMeshAgent::DistanceLeft() const {
    if (!_hasDestination) {
        return 0.0f;
    }
    return glm::length(_destination - GetTransform()->Position());
}

Vector3 NavMeshAgent::Velocity() const {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return Vector3(0.0f);
    }
    return V(nav->_impl->crowd->getAgent(_index)->vel);
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    if (Navigation* nav = Navigation::Current(); nav && _index >= 0) {
        nav->_impl->crowd->requestMoveVelocity(_index, &velocity.x);
    }
}

void NavMeshAgent::Move(const Vector3& displacement) {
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
