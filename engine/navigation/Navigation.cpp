#include "engine/navigation/Navigation.h"

#include <algorithm>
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

namespace {

Navigation* g_navigation = nullptr;
constexpr int kMaxAgents = 256;
constexpr unsigned short kWalkable = 1;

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
    std::vector<NavigationObstacle*> obstacles;
    std::vector<NavMeshAgent*> agents;
    bool pending = false;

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
        crowd = nullptr;
        query = nullptr;
        tileCache = nullptr;
        mesh = nullptr;
        for (NavMeshAgent* a : agents) {
            a->_index = -1;
        }
        for (NavigationObstacle* o : obstacles) {
            o->_ref = 0;
        }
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
        const Matrix4 m = o->GetTransform()->WorldMatrix();
        Vector3 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner =
                o->center +
                Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f) *
                    o->size;
            const Vector3 w(m * Vector4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        dtObstacleRef ref = 0;
        if (dtStatusSucceed(tileCache->addBoxObstacle(&lo.x, &hi.x, &ref))) {
            o->_ref = ref;
            pending = true;
        } else {
            Log::Warning("The obstacle could not be added (too many at once?)", o);
        }
    }

    void RemoveObstacle(NavigationObstacle* o) {
        if (tileCache && o->_ref) {
            tileCache->removeObstacle(o->_ref);
            pending = true;
        }
        o->_ref = 0;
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
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                             DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                             DT_CROWD_SEPARATION;
        params.obstacleAvoidanceType = 0;
        params.separationWeight = 2.0f;
        a->_index = crowd->addAgent(&on.x, &params);
        if (a->_index >= 0) {
            a->GetTransform()->SetPosition(on);
        }
    }

    void RemoveAgent(NavMeshAgent* a) {
        if (crowd && a->_index >= 0) {
            crowd->removeAgent(a->_index);
        }
        a->_index = -1;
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
        bool upToDate = true;
        d.tileCache->update(deltaTime, d.mesh, &upToDate);
        d.pending = !upToDate;
    }
    if (!d.crowd || deltaTime <= 0.0f) {
        return;
    }
    for (NavMeshAgent* a : d.agents) {
        if (a->_index < 0) {
            continue;
        }
        dtCrowdAgent* agent = d.crowd->getEditableAgent(a->_index);
        agent->params.maxSpeed = a->speed;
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
constexpr float kMinCell = 0.01f, kMaxCell = 10.0f;
constexpr int kMinTile = 8, kMaxTile = 255;  // a tile's layer counts its cells in a byte
constexpr float kMaxRadiusCells = 64.0f;     // erosion counts twice the radius in a byte
constexpr float kMaxHeightCells = 250.0f;    // heights in a layer are bytes
constexpr double kMaxGridCells = 1 << 20;    // cells a side of the whole surface

std::string Number(float value) {
    return fmt::format("{}", value);
}
}  // namespace

void NavigationSurface::ForEachSettingProblem(
    const std::function<void(const char*, const std::string&)>& report) const {
    auto within = [&](const char* field, float value, float low, float high) {
        if (!std::isfinite(value) || value < low || value > high) {
            report(field,
                   fmt::format("{} is outside {} to {}", Number(value), Number(low), Number(high)));
            return false;
        }
        return true;
    };
    const bool cells = within("cellSize", cellSize, kMinCell, kMaxCell);
    const bool heights = within("cellHeight", cellHeight, kMinCell, kMaxCell);
    if (tileSize < kMinTile || tileSize > kMaxTile) {
        report("tileSize",
               fmt::format("{} is outside {} to {} cells", tileSize, kMinTile, kMaxTile));
    }
    within("maxSlope", maxSlope, 0.0f, 90.0f);
    if (cells && within("agentRadius", agentRadius, 0.0f, kMaxCell * kMaxRadiusCells) &&
        agentRadius / cellSize > kMaxRadiusCells) {
        report("agentRadius", fmt::format("{} is more than {} cells of {}", Number(agentRadius),
                                          kMaxRadiusCells, Number(cellSize)));
    }
    const float maxHeight = kMaxCell * kMaxHeightCells;
    if (heights && within("agentHeight", agentHeight, kMinCell, maxHeight) &&
        agentHeight / cellHeight > kMaxHeightCells) {
        report("agentHeight", fmt::format("{} is more than {} cells of {}", Number(agentHeight),
                                          kMaxHeightCells, Number(cellHeight)));
    }
    if (heights && within("agentMaxClimb", agentMaxClimb, 0.0f, maxHeight) &&
        agentMaxClimb / cellHeight > kMaxHeightCells) {
        report("agentMaxClimb", fmt::format("{} is more than {} cells of {}", Number(agentMaxClimb),
                                            kMaxHeightCells, Number(cellHeight)));
    }
}

void NavigationSurface::CheckFields(FieldCheck& check) const {
    ForEachSettingProblem(
        [&](const char* field, const std::string& message) { check.Problem(field, message); });
}

bool NavigationSurface::Build() {
    Navigation* nav = Navigation::Current();
    if (!nav) {
        Log::Error("No navigation is running: the surface is not built", this);
        return false;
    }
    bool settingsFit = true;
    ForEachSettingProblem([&](const char* field, const std::string& message) {
        Log::Error(fmt::format("The navigation surface is not built: {}: {}", field, message),
                   this);
        settingsFit = false;
    });
    if (!settingsFit) {
        return false;
    }
    Navigation::Impl& d = *nav->_impl;
    d.Release();

    // The triangles of every mesh under the surface, in world space; the
    // obstacles' own meshes carve instead.
    std::vector<float> verts;
    std::vector<int> tris;
    for (MeshVisual* r : Owner()->FindAllInTree<MeshVisual>()) {
        if (r->GetComponent<NavigationObstacle>()) {
            continue;
        }
        const Mesh* mesh = r->GetMesh();
        const Matrix4 m = r->GetTransform()->WorldMatrix();
        const int base = static_cast<int>(verts.size() / 3);
        for (const auto& v : mesh->vertices) {
            const Vector3 w(m * Vector4(v.position, 1.0f));
            verts.insert(verts.end(), {w.x, w.y, w.z});
        }
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            // Recast wants counter-clockwise seen from above: the other way round.
            tris.insert(tris.end(), {base + static_cast<int>(mesh->indices[i]),
                                     base + static_cast<int>(mesh->indices[i + 2]),
                                     base + static_cast<int>(mesh->indices[i + 1])});
        }
    }
    if (tris.empty()) {
        Log::Warning("No walkable geometry under the navigation surface", this);
        return false;
    }
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(verts.data(), nverts, bmin, bmax);

    rcConfig cfg{};
    cfg.cs = cellSize;
    cfg.ch = cellHeight;
    cfg.walkableSlopeAngle = maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(agentHeight / cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(agentMaxClimb / cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(agentRadius / cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cellSize * 6;
    cfg.detailSampleMaxError = cellHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);

    // The whole surface in cells and tiles, counted where nothing overflows.
    const double cellsX = std::ceil((double(bmax[0]) - bmin[0]) / cellSize);
    const double cellsZ = std::ceil((double(bmax[2]) - bmin[2]) / cellSize);
    if (!(cellsX <= kMaxGridCells && cellsZ <= kMaxGridCells)) {
        Log::Error(fmt::format("The navigation surface is not built: cellSize: {:.0f} by {:.0f} "
                               "cells of {} are more than {:.0f} a side",
                               cellsX, cellsZ, Number(cellSize), kMaxGridCells),
                   this);
        return false;
    }
    int gridW = 0, gridH = 0;
    rcCalcGridSize(bmin, bmax, cellSize, &gridW, &gridH);
    const int tilesX = (gridW + tileSize - 1) / tileSize;
    const int tilesY = (gridH + tileSize - 1) / tileSize;
    // The mesh numbers tiles and polygons in one reference, with room left
    // for the salt that tells a reused tile from the old one.
    constexpr int kMaxPolys = 1 << 14;
    const int64_t maxTiles = int64_t(tilesX) * tilesY * 4;
    const unsigned referenceBits = sizeof(dtPolyRef) * 8;
    if (maxTiles > (int64_t(1) << 24) ||
        dtIlog2(dtNextPow2(static_cast<unsigned>(maxTiles))) + dtIlog2(dtNextPow2(kMaxPolys)) + 10 >
            referenceBits) {
        Log::Error(fmt::format("The navigation surface is not built: tileSize: {} by {} tiles of "
                               "{} cells are more than the mesh can number; raise cellSize or "
                               "tileSize",
                               tilesX, tilesY, tileSize),
                   this);
        return false;
    }

    dtTileCacheParams tcp{};
    rcVcopy(tcp.orig, bmin);
    tcp.cs = cellSize;
    tcp.ch = cellHeight;
    tcp.width = tileSize;
    tcp.height = tileSize;
    tcp.walkableHeight = agentHeight;
    tcp.walkableRadius = agentRadius;
    tcp.walkableClimb = agentMaxClimb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = static_cast<int>(maxTiles);
    tcp.maxObstacles = 128;
    d.tileCache = dtAllocTileCache();
    if (!d.tileCache ||
        dtStatusFailed(d.tileCache->init(&tcp, &d.allocator, &d.compressor, &d.meshProcess))) {
        Log::Error("The navigation tile cache could not be made", this);
        d.Release();
        return false;
    }

    dtNavMeshParams nmp{};
    rcVcopy(nmp.orig, bmin);
    nmp.tileWidth = tileSize * cellSize;
    nmp.tileHeight = tileSize * cellSize;
    nmp.maxTiles = tcp.maxTiles;
    nmp.maxPolys = kMaxPolys;
    d.mesh = dtAllocNavMesh();
    if (!d.mesh || dtStatusFailed(d.mesh->init(&nmp))) {
        Log::Error("The navigation mesh could not be made", this);
        d.Release();
        return false;
    }

    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris));
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            rcConfig tcfg = cfg;
            tcfg.bmin[0] = bmin[0] + tx * tileSize * cellSize - cfg.borderSize * cellSize;
            tcfg.bmin[2] = bmin[2] + ty * tileSize * cellSize - cfg.borderSize * cellSize;
            tcfg.bmax[0] = bmin[0] + (tx + 1) * tileSize * cellSize + cfg.borderSize * cellSize;
            tcfg.bmax[2] = bmin[2] + (ty + 1) * tileSize * cellSize + cfg.borderSize * cellSize;
            rcHeightfield* solid = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
            bool ok = solid && chf && layers &&
                      rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin,
                                          tcfg.bmax, tcfg.cs, tcfg.ch);
            if (ok) {
                std::fill(areas.begin(), areas.end(), 0);
                rcMarkWalkableTriangles(&ctx, tcfg.walkableSlopeAngle, verts.data(), nverts,
                                        tris.data(), ntris, areas.data());
                ok = rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(),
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
                if (dtStatusFailed(dtBuildTileCacheLayer(&d.compressor, &header, layer.heights,
                                                         layer.areas, layer.cons, &data, &size)) ||
                    dtStatusFailed(
                        d.tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    dtFree(data);
                    ok = false;
                }
            }
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightfieldLayerSet(layers);
            if (!ok) {
                Log::Error(fmt::format("The navigation tile {}, {} could not be built", tx, ty),
                           this);
                d.Release();
                return false;
            }
            d.tileCache->buildNavMeshTilesAt(tx, ty, d.mesh);
        }
    }

    d.query = dtAllocNavMeshQuery();
    d.crowd = dtAllocCrowd();
    if (!d.query || dtStatusFailed(d.query->init(d.mesh, 2048)) || !d.crowd ||
        !d.crowd->init(kMaxAgents, agentRadius * 3.0f, d.mesh)) {
        Log::Error("The navigation query could not be made", this);
        d.Release();
        return false;
    }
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
    for (int i = 0; i < 64 && d.pending; ++i) {
        bool upToDate = true;
        d.tileCache->update(0.0f, d.mesh, &upToDate);
        d.pending = !upToDate;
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
    dtPolyRef ref = 0;
    Vector3 on;
    if (!nav->_impl->Nearest(target, ref, on, 2.0f)) {
        return false;
    }
    _destination = on;
    _hasDestination = true;
    if (!stopped) {
        nav->_impl->crowd->requestMoveTarget(_index, ref, &on.x);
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
