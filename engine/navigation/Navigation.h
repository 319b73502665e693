#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"

namespace Engine {

class FieldCheck;
class NavigationAgent;
class SceneObject;
class NavigationObstacle;

// A surface's navigation mesh made ahead of time (the nav-bake tool writes
// it): its tiles as the tile cache keeps them and each one finished, carved
// by the obstacles the scene holds, where they start, and a hash of what
// the walkable geometry is made from and the settings, so that a scene
// whose geometry changed since can be told from one that did not; and a
// hash of the tiles and where they lie as written, so that one missing or
// changed since shows.
class NavigationBake : public Asset {
public:
    std::string geometryHash;
    std::string tilesHash;
    Vector3 origin{0.0f};
    int32_t tilesX = 0;
    int32_t tilesY = 0;
    // base64, one per tile layer, packed by runs; a tile of no ground has
    // none, so there are often fewer than tilesX by tilesY.
    std::vector<std::string> tiles;
    // base64, one per layer in the same order: the key of the obstacles
    // carved into it, then the finished tile packed by runs. A start whose
    // obstacles on a tile are the same takes it as it is; otherwise it
    // makes the tile from its layer.
    std::vector<std::string> finishedTiles;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("geometryHash", self.geometryHash);
        v.Field("tilesHash", self.tilesHash);
        v.Field("origin", self.origin);
        v.Field("tilesX", self.tilesX);
        v.Field("tilesY", self.tilesY);
        v.Field("tiles", self.tiles);
        v.Field("finishedTiles", self.finishedTiles);
    }

    // The asset file's text, under the given GUID.
    std::string FileText(const std::string& guid) const;
    // The hash of the tiles as they stand, which tilesHash holds when baked.
    std::string TilesHash() const;
};

// Marks the meshes of its object and of everything under it as walkable
// geometry of the surface above: the ground and what stands on it, not the
// leaves and berries. A surface with none of these under it takes every mesh.
class NavigationGeometry : public Component {
public:
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};

// The walkable surface of the objects under it (their meshes), made into
// tiles whose obstacles can carve and stop carving at run time: loaded from
// its bake when the bake's hash is the geometry's, else built with Recast
// when it starts.
class NavigationSurface : public Component {
public:
    NavigationBake* bake = nullptr;
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 64;  // cells a side
    // The most walkers (minions and the character together) the crowd may
    // hold. The crowd is made for what the scene says it will hold
    // (ExpectWalkers), within this; for this many when nothing is said.
    int maxAgents = 256;
    // Obstacles carving at once: a barrier, and a bush each on our islands.
    int maxObstacles = 256;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("agentRadius", self.agentRadius);
        v.Field("agentHeight", self.agentHeight);
        v.Field("agentMaxClimb", self.agentMaxClimb);
        v.Field("maxSlope", self.maxSlope);
        v.Field("cellSize", self.cellSize);
        v.Field("cellHeight", self.cellHeight);
        v.Field("tileSize", self.tileSize);
        v.Field("maxAgents", self.maxAgents);
        v.Field("maxObstacles", self.maxObstacles);
        v.Field("bake", self.bake);
    }

    // Makes (or remakes) the mesh, from the bake when it is up to date;
    // false, with the reason logged, when it fails.
    bool Build();
    // The hash of the walkable geometry and the settings; works on a
    // scene's prototypes as well as on live objects.
    std::string GeometryHash() const;
    // Builds the tiles from the geometry into `into`, and each one finished
    // with the carving obstacles under `roots` carved in (the scene's roots;
    // none: the surface's own tree); false, with the reason logged, when it
    // fails.
    bool Bake(NavigationBake& into, const std::vector<const SceneObject*>& roots = {}) const;
    // Whether the mesh running came from the bake.
    bool LoadedFromBake() const { return _fromBake; }
    // How many tiles the last Build made from their layers rather than took
    // finished from the bake (every one when it built from the geometry).
    int TilesMade() const { return _tilesMade; }
    // What keeps a bake made from the geometry and settings as they are now
    // from making the mesh: numbers that do not fit them, tile layers that
    // do not read or do not belong, one missing or changed; each as a field
    // of the bake and what is wrong with it. Build then makes the mesh from
    // the geometry. Nothing without a bake or for a stale one (its numbers
    // are another geometry's).
    void ForEachBakeProblem(const std::function<void(const std::string& field,
                                                     const std::string& message)>& report) const;
    // The most walkers the scene will hold at once, told before the surface
    // starts: the crowd is made with room for them (and for every walker
    // already there), up to maxAgents. A walker that finds no room is told
    // in the log and stands still until another leaves.
    void ExpectWalkers(int count) { _expectedWalkers = count; }
    // The room of the crowd the next Build makes, with `present` walkers
    // already there.
    int CrowdRoom(int present) const;

    // Settings outside what a mesh can be built with (a tile size of 0
    // divides by zero, a tiny cell or a huge radius overflows): each one,
    // as a field and what is wrong with it.
    void ForEachSettingProblem(
        const std::function<void(const char* field, const std::string& message)>& report) const;
    void CheckFields(FieldCheck& check) const;

protected:
    void OnStart() override { Build(); }
    void OnDestroyed() override;

private:
    bool _fromBake = false;
    int _tilesMade = 0;
    int _expectedWalkers = -1;  // not told
};

// A box that carves a hole into the walkable surface while carving is on
// (a closed bridge's barrier).
class NavigationObstacle : public Component {
public:
    Vector3 center{0.0f};
    Vector3 size{1.0f};
    bool carving = true;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("center", self.center);
        v.Field("size", self.size);
        v.Field("carving", self.carving);
    }

    void SetCarving(bool on);
    bool Carving() const { return carving; }

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class Navigation;
    uint32_t _ref = 0;
};

// Walks its object over the surface to destinations, around obstacles and
// other agents; or moves it directly, kept on the surface.
class NavigationAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 20.0f;
    float radius = 0.4f;
    float height = 1.8f;
    bool turns = true;  // turns towards where it walks
    bool stopped = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("speed", self.speed);
        v.Field("acceleration", self.acceleration);
        v.Field("radius", self.radius);
        v.Field("height", self.height);
        v.Field("turns", self.turns);
    }

    // False when no point of the surface is near the destination.
    bool SetDestination(const Vector3& target);
    const Vector3& Destination() const { return _destination; }
    bool HasDestination() const { return _hasDestination; }
    float DistanceLeft() const;
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Moves by the displacement along the surface; never leaves it, and the
    // height follows the surface.
    void Move(const Vector3& displacement);
    bool IsOnMesh() const { return _index >= 0; }
    // On the surface but left out of the full crowd: it stands still until
    // another walker leaves.
    bool WaitsForRoom() const { return _waitsForRoom; }

protected:
    void OnStart() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class Navigation;
    int _index = -1;  // in the crowd
    // The last point asked for and where it lies on the mesh, kept while
    // the mesh stays as it was: asked again each frame, it is not sought
    // again.
    struct AskedPoint {
        Vector3 point{0.0f};
        Vector3 on{0.0f};
        uint64_t ref = 0;
        uint32_t mesh = 0;  // the mesh's version it was sought on; 0 for none
    };
    AskedPoint _asked;
    Vector3 _destination{0.0f};
    bool _hasDestination = false;
    bool _stoppedApplied = false;
    bool _waitsForRoom = false;
};

// The navigation of the scene: the surface's mesh, its obstacles and the
// crowd of agents, stepped in the frame loop after the updates. While it
// lives it is the current navigation.
class Navigation final {
public:
    Navigation();
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    static Navigation* Current() noexcept;

    // Moves the agents by `deltaTime` and applies obstacle changes.
    void Step(float deltaTime);

    bool HasMesh() const;
    // The nearest point of the surface within `reach`, or false.
    bool NearestPoint(const Vector3& point, Vector3& onMesh, float reach = 2.0f) const;
    // The corners of the shortest path; false when the end cannot be reached.
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;
    // Whether obstacle changes are still waiting to be carved.
    bool ObstaclesPending() const;
    // How many walkers the crowd holds at most; 0 without a mesh.
    int CrowdRoom() const;

    struct Impl;

private:
    friend class NavigationSurface;
    friend class NavigationObstacle;
    friend class NavigationAgent;
    std::unique_ptr<Impl> _impl;
    Navigation* _previous = nullptr;
};

}  // namespace Engine
