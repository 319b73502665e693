#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Transform.h"

namespace Engine {

class PhysicsWorld;

struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    bool Overlaps(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

class FieldCheck;

// A volume of an object. Pairs in which at least one volume is a trigger
// report OnTriggerEntered and OnTriggerLeft to the components of both objects
// after each physics step. Each volume is on a layer, named in the assets
// (none named: the common one), and reacts to the layers `reactsTo` names
// (none listed: to every layer); a pair is looked at only when each of the
// two reacts to the other's layer, so that volumes nobody listens to cost
// nothing when they crowd.
class Volume : public Component {
public:
    // At most this many layers in a world, the common one among them.
    static constexpr size_t kMaxLayers = 32;

    bool trigger = false;
    Vector3 center{0.0f};
    std::string layer;
    std::vector<std::string> reactsTo;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("trigger", self.trigger);
        v.Field("center", self.center);
        v.Field("layer", self.layer);
        v.Field("reactsTo", self.reactsTo);
    }
    // A layer's name is printable text without spaces at its ends; a list
    // names each layer once, and no more layers than a world holds.
    void CheckFields(FieldCheck& check) const;

    // The world placement of the shape, refreshed when its object moved.
    const Bounds& WorldBounds();

    enum class Shape : uint8_t { Box, Sphere, Capsule };
    virtual Shape GetShape() const = 0;

    // The shape in world space, kept with the bounds: a sphere's centre (a =
    // b) and radius, a capsule's segment and radius, a box's centre (a),
    // axes and half sizes.
    struct WorldShape {
        Vector3 a{0.0f}, b{0.0f};
        float radius = 0.0f;
        Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        Vector3 half{0.0f};
    };
    const WorldShape& CachedShape() {
        WorldBounds();
        return _shape;
    }

protected:
    void OnActivate() override;
    void OnDeactivate() override;

    WorldShape _shape;

private:
    friend class PhysicsWorld;
    virtual Bounds ComputeBounds() = 0;

    Bounds _bounds;
    uint64_t _boundsVersion = 0;
    bool _moved = true;  // since the last physics step
    uint32_t _id = 0;
    int32_t _index = -1;  // in the physics world's list
    // Its layer's bit and those of the layers it reacts to, as its world
    // numbers them; looked up at its first placing.
    uint32_t _layerIndex = 0, _layerBit = 1, _mask = ~0u;
    bool _layersKnown = false;
};

class BoxVolume final : public Volume {
public:
    Vector3 size{1.0f};
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Volume::Reflect(self, v);
        v.Field("size", self.size);
    }
    Shape GetShape() const override { return Shape::Box; }

private:
    Bounds ComputeBounds() override;
};

class SphereVolume final : public Volume {
public:
    float radius = 0.5f;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Volume::Reflect(self, v);
        v.Field("radius", self.radius);
    }
    Shape GetShape() const override { return Shape::Sphere; }
    // The world centre and radius (scaled by the largest axis of the object).
    Vector3 WorldCenter() const;
    float WorldRadius() const;

private:
    Bounds ComputeBounds() override;
};

// Upright along the object's y axis.
class CapsuleVolume final : public Volume {
public:
    float radius = 0.5f;
    float height = 2.0f;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Volume::Reflect(self, v);
        v.Field("radius", self.radius);
        v.Field("height", self.height);
    }
    Shape GetShape() const override { return Shape::Capsule; }
    // The segment between the centres of its end spheres, and its radius.
    void WorldSegment(Vector3& a, Vector3& b, float& r) const;

private:
    Bounds ComputeBounds() override;
};

// What the volumes of every file checked so far name, seen whole: a layer
// reacted to that no volume is on (a name misspelt), more layers than a
// world holds. The asset checker reports them after loading the tree.
struct VolumeLayerProblem {
    std::string file, field, message;
};
std::vector<VolumeLayerProblem> VolumeLayerProblems();

// Whether two volumes' shapes overlap (boxes are oriented).
bool Intersects(Volume& a, Volume& b);

// Finds the trigger pairs after every physics step. Volumes live in a
// uniform grid that only moving volumes update, and each volume keeps the
// volumes it touches, so a step looks only at the movers, their neighbours
// and their own pairs: pairs of still volumes cost nothing. The grid's cells
// are as wide as the volumes in it are, measured again whenever volumes
// join, so that neither a cell holds a crowd nor a volume many cells. While
// it lives it is the current physics world.
class PhysicsWorld final : public ITransformListener {
public:
    PhysicsWorld();
    // Cells of a width that stays.
    explicit PhysicsWorld(float cellSize);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current() noexcept;

    // Runs after the world's physics step in the frame's fixed phase.
    // One detection pass; what FixedStep runs.
    void Step();

    size_t VolumeCount() const { return _volumes.size(); }
    size_t OverlapCount() const { return _pairCount; }
    float CellSize() const { return _cellSize; }
    // The pair tests a step made (bounds overlapping, shapes compared): what
    // the benchmarks and the tests of a crowd read.
    uint64_t ShapeTests() const { return _shapeTests; }

    void Add(Volume* volume);
    void Remove(Volume* volume);
    void OnTransformMoved(Transform& transform) override;

private:
    // A volume in one cell of the grid, with what a pair test reads, so that
    // rejecting a neighbour touches no volume's memory. A cell's entries are
    // a list through `next` and `prev`; a volume's own through `nextOwn`.
    struct GridEntry {
        Bounds bounds;
        uint32_t id = 0;
        uint32_t layerIndex = 0, layerBit = 1, mask = ~0u;
        bool trigger = false;
        int32_t cellX = 0, cellZ = 0;
        uint32_t slot = 0;  // the cell's place in the table
        int32_t prev = -1, next = -1, nextOwn = -1;
    };
    // One cell of the grid: open addressing, never removed, so that a mover
    // entering a cell again finds it without allocating.
    struct Cell {
        uint64_t key = kNoCell;
        int32_t head = -1;
    };
    static constexpr uint64_t kNoCell = ~uint64_t(0);
    struct Placement {
        int32_t firstEntry = -1;
        bool large = false;  // too big for the grid: checked against every mover
    };
    struct Change {
        uint64_t key;
        bool began;
    };
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }
    Volume* Find(uint32_t id) const { return id < _byId.size() ? _byId[id] : nullptr; }
    uint32_t CellSlot(int32_t x, int32_t z, uint32_t layer);
    int32_t FindCell(int32_t x, int32_t z, uint32_t layer) const;  // -1 for none
    void GrowCells();
    int32_t NewEntry();
    void CompactEntries();
    // Cells as wide as the volumes are, the grid laid out anew when that
    // width changed by much.
    void FitCells();
    int32_t LayerIndex(const std::string& name);  // -1 once the layers are full
    void KnowLayers(Volume* volume);
    void Unplace(Volume* volume);
    void Place(Volume* volume);
    void MarkMoved(Volume* volume);
    void FindPartners(Volume* volume);
    void Pair(uint32_t a, uint32_t b);
    void Unpair(uint32_t a, uint32_t b);
    void SendEnter(Volume* a, Volume* b);
    void SendExit(Volume* a, Volume* b);
    // Ends every pair of the volume; those still there hear it left (told
    // `as`, null for a volume gone during the events).
    void ForgetPairsOf(uint32_t id, Volume* as);

    float _cellSize;
    std::vector<Volume*> _volumes;
    std::vector<Volume*> _byId;  // by id; null for a free id
    std::vector<uint32_t> _freeIds;
    std::vector<Placement> _placements;            // by id
    std::vector<std::vector<uint32_t>> _partners;  // by id: the volumes it touches
    std::vector<uint8_t> _movedById;
    std::vector<Cell> _cells;
    size_t _cellCount = 0;
    std::vector<GridEntry> _entries;
    int32_t _freeEntry = -1;
    std::vector<Volume*> _large;
    std::unordered_map<const Transform*, std::vector<Volume*>> _byTransform;
    std::vector<Volume*> _moved;   // since the last step
    std::vector<uint32_t> _found;  // one mover's partners now
    std::vector<Change> _changes;  // the pairs that began or ended this step
    std::vector<uint32_t> _removedDuringStep;
    std::vector<uint32_t> _others;
    size_t _pairCount = 0;
    size_t _added = 0;     // volumes joined since the entries were last laid out
    bool _joined = false;  // since the cells were last fitted
    bool _fixedCells = true;
    std::vector<float> _widths;
    std::vector<std::string> _layers;  // by bit; the common one first
    uint64_t _shapeTests = 0;
    bool _stepping = false;
    PhysicsWorld* _previous = nullptr;
};

}  // namespace Engine
