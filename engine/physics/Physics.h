#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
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

// A volume of an object. Pairs in which at least one volume is a trigger
// report OnTriggerEntered and OnTriggerLeft to the components of both objects
// after each physics step.
class Volume : public Component {
public:
    bool trigger = false;
    Vector3 center{0.0f};

    template <class V>
    void Reflect(V& v) {
        v.Field("trigger", trigger);
        v.Field("center", center);
    }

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
};

class BoxVolume final : public Volume {
public:
    Vector3 size{1.0f};
    template <class V>
    void Reflect(V& v) {
        Volume::Reflect(v);
        v.Field("size", size);
    }
    Shape GetShape() const override { return Shape::Box; }

private:
    Bounds ComputeBounds() override;
};

class SphereVolume final : public Volume {
public:
    float radius = 0.5f;
    template <class V>
    void Reflect(V& v) {
        Volume::Reflect(v);
        v.Field("radius", radius);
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
    template <class V>
    void Reflect(V& v) {
        Volume::Reflect(v);
        v.Field("radius", radius);
        v.Field("height", height);
    }
    Shape GetShape() const override { return Shape::Capsule; }
    // The segment between the centres of its end spheres, and its radius.
    void WorldSegment(Vector3& a, Vector3& b, float& r) const;

private:
    Bounds ComputeBounds() override;
};

// Whether two volumes' shapes overlap (boxes are oriented).
bool Intersects(Volume& a, Volume& b);

// Finds the trigger pairs after every physics step. Volumes live in a
// uniform grid that only moving volumes update, and only pairs with a
// volume that moved are looked at again, so a step costs what the movers
// and their neighbours cost. While it lives it is the current physics world.
class PhysicsWorld final : public ITransformListener {
public:
    explicit PhysicsWorld(float cellSize = 4.0f);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current() noexcept;

    // Runs after the world's physics step in the frame's fixed phase.
    // One detection pass; what FixedStep runs.
    void Step();

    size_t VolumeCount() const { return _volumes.size(); }
    size_t OverlapCount() const { return _overlaps.size(); }

    void Add(Volume* volume);
    void Remove(Volume* volume);
    void OnTransformMoved(Transform& transform) override;

private:
    struct GridEntry;
    struct CellRange {
        int32_t x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
        bool large = false;  // too big for the grid: checked against every mover
        int64_t Count() const {
            return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) * (int64_t(z1) - z0 + 1);
        }
        // The cells it is in, kept so that moving it out needs no look-up.
        static constexpr int kKept = 8;
        std::vector<GridEntry>* cells[kKept] = {};
    };
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }
    Volume* Find(uint32_t id) const { return id < _byId.size() ? _byId[id] : nullptr; }
    CellRange RangeOf(const Bounds& bounds) const;
    void Unplace(Volume* volume);
    void Place(Volume* volume);
    void MarkMoved(Volume* volume);
    void Consider(uint32_t a, uint32_t b);
    void SendEnter(Volume* a, Volume* b);
    void SendExit(Volume* a, Volume* b);
    void ForgetPairsOf(uint32_t id, bool tellOthers);

    float _cellSize;
    std::vector<Volume*> _volumes;
    std::vector<Volume*> _byId;  // by id; null for a free id
    std::vector<uint32_t> _freeIds;
    std::vector<CellRange> _ranges;  // by id: the cells each volume is in
    // A volume in a cell, with what a pair test reads, so that rejecting
    // a neighbour touches no volume's memory.
    struct GridEntry {
        Bounds bounds;
        Volume* volume;
        uint32_t id;
        bool trigger;
    };
    std::unordered_map<uint64_t, std::vector<GridEntry>> _grid;
    std::vector<uint8_t> _movedById;
    std::vector<Volume*> _large;
    std::unordered_map<const Transform*, std::vector<Volume*>> _byTransform;
    std::vector<Volume*> _moved;      // since the last step
    std::vector<uint64_t> _overlaps;  // sorted pair keys touching now
    std::vector<uint64_t> _current;
    std::vector<uint64_t> _previousOverlaps;  // the last step's, while this one reports
    std::vector<uint64_t> _candidates;
    std::vector<uint32_t> _removedDuringStep;
    bool _stepping = false;
    PhysicsWorld* _previous = nullptr;
};

}  // namespace Engine
