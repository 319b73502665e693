// Trigger volumes and the physics world that reports their touches.
//   Shape tests   closest points, boxes, segments, capsules
//   Volumes       bounds and shapes of the three kinds
//   The grid      cells the volumes stand in, kept as they move
//   Pairs         who touches whom, and the enter and leave calls
//   The step      only movers and their neighbours are looked at
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

// Tells components when volumes begin and stop touching. A volume registers as it activates and is
// queued as moved; each later move of its transform queues it again. Step places the queued
// volumes in a hashed grid of ground columns, compares what each touches with the partners it had,
// records the differences, and only then calls the handlers. Ids index the parallel arrays for
// volumes, placements and partners, so an id is reused only after its pairs are forgotten. Touch
// tests read bounds and shapes cached at placing, so placing comes before pairing.
PhysicsWorld* g_physics = nullptr;

// --- Shape tests ---------------------------------------------------------------

float MaxAbs(const Vector3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Projects p onto the line and clamps the fraction to the two ends. With a = (0,0,0), b = (4,0,0)
// and p = (1,2,0) the fraction is 4 / 16 = 0.25, which gives (1,0,0).
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len = glm::dot(ab, ab);
    // So short a segment counts as a point; dividing by its squared length could give infinity or
    // NaN.
    if (len < 1e-12f) {
        return a;
    }
    return a + ab * std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f);
}

// The shortest distance between two segments, squared.
float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    // Under the threshold a segment is treated as a point. Spheres come in this way, with both
    // ends equal, so each division below is reached only with a length that passed the check.
    if (a < 1e-12f && e < 1e-12f) {
        return glm::dot(r, r);
    }
    if (a < 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e < 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            // For parallel segments denom is close to zero and there is no single best s; 0 is
            // taken, and t is then worked out to match it.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // t fell outside the second segment: it is pinned to that end and s is solved again
            // for that end point, as the old s belonged to a point beyond the segment.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

// A box as a centre, three axes and half sizes, copied from a volume's cached shape. The tests
// read dot products with the axes as distances, so the axes must be perpendicular and of unit
// length.
struct OrientedBox {
    Vector3 center;
    Vector3 axis[3];
    Vector3 half;

    explicit OrientedBox(const Volume::WorldShape& shape) : center(shape.a), half(shape.half) {
        for (int i = 0; i < 3; ++i) {
            axis[i] = shape.axis[i];
        }
    }

    // Clamps the offset along each axis to the half size and adds the parts up. A point inside the
    // box comes back as itself, at distance zero.
    Vector3 Closest(const Vector3& p) const {
        const Vector3 d = p - center;
        Vector3 q = center;
        for (int i = 0; i < 3; ++i) {
            q += axis[i] * std::clamp(glm::dot(d, axis[i]), -half[i], half[i]);
        }
        return q;
    }
};

// Looks for an axis on which the projections of the boxes leave a gap: three of a, three of b, and
// the nine cross products of their edges. One gap proves them apart. With half sizes of 1 and
// centres 2.5 apart on a shared axis, 2.5 > 1 + 1 returns false; centres 2 apart still count as
// touching.
bool BoxBox(const OrientedBox& a, const OrientedBox& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            // Parallel edges have a cross product near zero, where both sides of the edge test
            // shrink to rounding noise. The small term keeps that noise from passing for a gap.
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;
        }
    }
    const Vector3 d = b.center - a.center;
    const Vector3 t(glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2]));
    for (int i = 0; i < 3; ++i) {
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::abs(t[i]) > a.half[i] + rb) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + b.half[j]) {
            return false;
        }
    }
    // The cross-product axes are never built: the dot products in r are enough. They are not
    // normalized either, since distance and radii scale alike.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            const float tt = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (tt > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

// A capsule or sphere against a box: the segment touches when it comes within radius of the box.
// The search starts from the segment point nearest the box centre, and each round can only bring
// the two points closer or leave them.
bool BoxSegment(const OrientedBox& box, Vector3 a, Vector3 b, float radius) {
    // Alternate between the nearest point of the segment and of the box.
    Vector3 p = ClosestOnSegment(box.center, a, b);
    Vector3 q = box.Closest(p);
    for (int i = 0; i < 4; ++i) {
        p = ClosestOnSegment(q, a, b);
        q = box.Closest(p);
    }
    const Vector3 d = p - q;
    return glm::dot(d, d) <= radius * radius;
}

// floor() for grid coordinates, without the library call.
inline int32_t FloorToInt(float v) {
    // The cast rounds towards zero, so a negative fraction needs one less: -0.5 becomes 0, which
    // is greater than -0.5, and yields -1. -2.0 is exact and stays -2. The value must fit in an
    // int32_t.
    const auto i = static_cast<int32_t>(v);
    return i - (v < static_cast<float>(i));
}

// Each layer has cells of its own, so that a volume looks only among the
// layers it reacts to. The top bit stays clear: no key is kNoCell.
uint64_t CellKey(int32_t x, int32_t z, uint32_t layer) {
    // z takes the low 29 bits, x the next 29, and the layer starts at bit 58. A negative
    // coordinate keeps its low 29 bits, so x = -1 is stored as 536870911.
    constexpr uint64_t kSide = (uint64_t(1) << 29) - 1;
    return (uint64_t(layer) << 58) | ((uint64_t(static_cast<uint32_t>(x)) & kSide) << 29) |
           (uint64_t(static_cast<uint32_t>(z)) & kSide);
}

// Folds the high bits, where x and the layer sit, into the low ones. The table keeps only the low
// bits of the hash, so without the mixing cells that differ only in x or layer would all start
// probing at the same place.
size_t CellHash(uint64_t key) {
    key ^= key >> 29;
    key *= 0xbf58476d1ce4e5b9ull;
    key ^= key >> 32;
    return static_cast<size_t>(key);
}

// A few thousand cells cover an island ten times ours: no growing in play.
constexpr size_t kFirstCells = 8192;

// Calls every running component beside the volume on its object. Handlers may add or remove
// components or destroy the object, so the count is read anew each round and the Ref is checked
// before the node is touched. An exception is logged against its component and the others still
// get their call.
template <class F>
void EachComponent(Volume* volume, F&& call) {
    SceneObject* node = volume->Owner();
    Ref<SceneObject> alive(node);
    for (size_t i = 0; alive && i < node->Components().size(); ++i) {
        Component* c = node->Components()[i].get();
        if (c->IsRunning()) {
            try {
                call(c);
            } catch (const std::exception& e) {
                Log::Exception(e, c);
            }
        }
    }
}

}  // namespace

// --- Volumes -------------------------------------------------------------------

const Bounds& Volume::WorldBounds() {
    // The cache is keyed by the transform's version alone, so a changed size or centre shows up
    // only when that version differs from the stored one. ComputeBounds also fills _shape, which
    // keeps the two in step.
    const uint64_t version = GetTransform()->WorldVersion();
    if (version != _boundsVersion) {
        _bounds = ComputeBounds();
        _boundsVersion = version;
    }
    return _bounds;
}

// Registration follows activation: a volume that is not active stands in no cell and has no
// partners.
void Volume::OnActivate() {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) {
        physics->Add(this);
    }
}

void Volume::OnDeactivate() {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) {
        physics->Remove(this);
    }
}

namespace {
// Each layer a checked volume is on, and each one reacted to, with the
// first file that names it.
struct LayersNamed {
    // The maps are sorted by name, so problems are listed in the same order whichever file was
    // checked first.
    std::map<std::string, std::string> on, reactedTo;
};
// One record for the whole program. CheckFields fills it and VolumeLayerProblems reads it, so the
// answer covers only the volumes checked by then.
LayersNamed& Named() {
    static LayersNamed named;
    return named;
}
}  // namespace

std::vector<VolumeLayerProblem> VolumeLayerProblems() {
    std::vector<VolumeLayerProblem> problems;
    const LayersNamed& named = Named();
    for (const auto& [name, file] : named.reactedTo) {
        if (!named.on.count(name)) {
            problems.push_back(
                {file, "reactsTo", fmt::format("no volume is on the layer \"{}\"", name)});
        }
    }
    // The common layer takes one of the kMaxLayers places, hence >= and not >. The file given is
    // the one noted for the last name in sorted order.
    if (named.on.size() >= Volume::kMaxLayers) {
        problems.push_back({named.on.rbegin()->second, "layer",
                            fmt::format("{} layers named, more than a world holds ({} beside "
                                        "the common one)",
                                        named.on.size(), Volume::kMaxLayers - 1)});
    }
    return problems;
}

// Reports faults in this volume's own names and also notes them for VolumeLayerProblems, because a
// layer that nobody stands on shows only across volumes. emplace leaves a known name as it is,
// which keeps the first file.
void Volume::CheckFields(FieldCheck& check) const {
    if (!layer.empty()) {
        Named().on.emplace(layer, check.File());
    }
    for (const std::string& name : reactsTo) {
        Named().reactedTo.emplace(name, check.File());
    }
    const auto badName = [](const std::string& name) -> const char* {
        if (name.empty()) {
            return "is empty";
        }
        if (name.front() == ' ' || name.back() == ' ') {
            return "has spaces at its ends";
        }
        for (const char c : name) {
            // char may be signed, and the bytes of non-ASCII UTF-8 text would then be negative and
            // look like control characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                return "holds a control character";
            }
        }
        return nullptr;
    };
    if (!layer.empty()) {
        if (const char* why = badName(layer)) {
            check.Problem("layer", fmt::format("the layer \"{}\" {}", layer, why));
        }
    }
    // A name is searched for only among those before it, so its first mention is never reported as
    // a repeat.
    for (size_t i = 0; i < reactsTo.size(); ++i) {
        const std::string& name = reactsTo[i];
        if (const char* why = badName(name)) {
            check.Problem("reactsTo", fmt::format("the layer \"{}\" {}", name, why));
        } else if (std::find(reactsTo.begin(), reactsTo.begin() + static_cast<ptrdiff_t>(i),
                             name) != reactsTo.begin() + static_cast<ptrdiff_t>(i)) {
            check.Problem("reactsTo", fmt::format("the layer \"{}\" is named twice", name));
        }
    }
    if (reactsTo.size() >= kMaxLayers) {
        check.Problem("reactsTo", fmt::format("{} layers, more than a world holds ({} beside the "
                                              "common one)",
                                              reactsTo.size(), kMaxLayers - 1));
    }
}

// The matrix columns carry rotation and scale together: their lengths scale the half sizes and
// their directions become the axes. A size of 2 under a scale of 3 gives a half size of 3. The
// bounds add up what each axis reaches, so half sizes of 1 turned 45 degrees about y reach about
// 1.41 in x and z.
Bounds BoxVolume::ComputeBounds() {
    const Matrix4 m = GetTransform()->WorldMatrix();
    _shape.a = Vector3(m * Vector4(center, 1.0f));
    Vector3 extent(0.0f);
    for (int i = 0; i < 3; ++i) {
        const Vector3 column(m[i]);
        const float length = glm::length(column);
        // An axis scaled to nothing has no direction left, so a plain unit axis stands in and the
        // box is flat there instead of holding NaN.
        _shape.axis[i] = length > 1e-9f ? column / length : Vector3(i == 0, i == 1, i == 2);
        _shape.half[i] = std::abs(size[i]) * 0.5f * length;
        extent += glm::abs(_shape.axis[i]) * _shape.half[i];
    }
    return {_shape.a - extent, _shape.a + extent};
}

Vector3 SphereVolume::WorldCenter() const {
    return GetTransform()->ToWorld(center);
}
// The largest scale wins, so the sphere stays round under uneven scale: radius 0.5 with scale (1,
// 2, 3) gives 1.5.
float SphereVolume::WorldRadius() const {
    return std::abs(radius) * MaxAbs(GetTransform()->WorldScale());
}
Bounds SphereVolume::ComputeBounds() {
    _shape.a = _shape.b = WorldCenter();
    _shape.radius = WorldRadius();
    return {_shape.a - Vector3(_shape.radius), _shape.a + Vector3(_shape.radius)};
}

// height includes the round caps, so the segment is shorter by a radius at each end: height 2 and
// radius 0.5 at scale 1 give half = 0.5. When the caps use up the height, half is 0 and the
// capsule becomes a sphere. The radius follows x and z, the length y.
void CapsuleVolume::WorldSegment(Vector3& a, Vector3& b, float& r) const {
    const Vector3 scale = GetTransform()->WorldScale();
    r = std::abs(radius) * std::max(std::abs(scale.x), std::abs(scale.z));
    const float half = std::max(0.0f, std::abs(height * scale.y) * 0.5f - r);
    const Vector3 c = GetTransform()->ToWorld(center);
    const Vector3 up = GetTransform()->Up();
    a = c - up * half;
    b = c + up * half;
}
Bounds CapsuleVolume::ComputeBounds() {
    WorldSegment(_shape.a, _shape.b, _shape.radius);
    const float r = _shape.radius;
    return {glm::min(_shape.a, _shape.b) - Vector3(r), glm::max(_shape.a, _shape.b) + Vector3(r)};
}

// Swapping by shape order leaves only pairs with the box first to handle. A sphere is a segment of
// no length, so spheres and capsules share one test. Only cached shapes are read: WorldBounds must
// have run for both volumes since they last moved. Just touching counts.
bool Intersects(Volume& a, Volume& b) {
    using S = Volume::Shape;
    if (a.GetShape() > b.GetShape()) {
        return Intersects(b, a);  // Box < Sphere < Capsule
    }
    const Volume::WorldShape& sa = a.CachedShape();
    const Volume::WorldShape& sb = b.CachedShape();
    if (a.GetShape() == S::Box) {
        const OrientedBox boxA(sa);
        if (b.GetShape() == S::Box) {
            return BoxBox(boxA, OrientedBox(sb));
        }
        return BoxSegment(boxA, sb.a, sb.b, sb.radius);
    }
    const float reach = sa.radius + sb.radius;
    return SegmentSegmentDistanceSq(sa.a, sa.b, sb.a, sb.b) <= reach * reach;
}

// Clearing _fixedCells lets FitCells choose the cell size from the volumes; 4 is only the starting
// value.
PhysicsWorld::PhysicsWorld() : PhysicsWorld(4.0f) {
    _fixedCells = false;
}

// The new world becomes the current one and remembers the one before, which the destructor puts
// back, so worlds must end in the reverse order of their making. The first layer has no name: it
// is the common one, index 0.
PhysicsWorld::PhysicsWorld(float cellSize)
    : _cellSize(cellSize), _cells(kFirstCells), _previous(g_physics) {
    g_physics = this;
    _entries.reserve(1024);
    _layers.emplace_back();
}

// An index of -1 marks a volume as unregistered, so a later Remove for it returns at once. The
// listener is cleared only where it is still this world.
PhysicsWorld::~PhysicsWorld() {
    for (Volume* c : _volumes) {
        c->_index = -1;
        if (c->GetTransform()->MoveListener() == this) {
            c->GetTransform()->SetMoveListener(nullptr);
        }
    }
    g_physics = _previous;
}

PhysicsWorld* PhysicsWorld::Current() noexcept {
    return g_physics;
}

// --- The grid ------------------------------------------------------------------

int32_t PhysicsWorld::FindCell(int32_t x, int32_t z, uint32_t layer) const {
    const uint64_t key = CellKey(x, z, layer);
    const size_t mask = _cells.size() - 1;
    // Linear probing ends at the key or at the first empty cell. That needs a size that is a power
    // of two for the mask, and at least one empty cell, which CellSlot ensures by keeping the
    // table at most half full.
    for (size_t i = CellHash(key) & mask;; i = (i + 1) & mask) {
        const Cell& cell = _cells[i];
        if (cell.key == key) {
            return static_cast<int32_t>(i);
        }
        if (cell.key == kNoCell) {
            return -1;
        }
    }
}

// Finds the cell or claims an empty one. Growing moves cells, so the search starts over
// afterwards: with 8192 places the 4097th cell triggers it, as 4097 * 2 > 8192. Slots obtained
// earlier are stale after that. A cell keeps its key when its last entry leaves, so probe chains
// stay whole.
uint32_t PhysicsWorld::CellSlot(int32_t x, int32_t z, uint32_t layer) {
    const uint64_t key = CellKey(x, z, layer);
    const size_t mask = _cells.size() - 1;
    for (size_t i = CellHash(key) & mask;; i = (i + 1) & mask) {
        Cell& cell = _cells[i];
        if (cell.key == key) {
            return static_cast<uint32_t>(i);
        }
        if (cell.key == kNoCell) {
            if ((_cellCount + 1) * 2 > _cells.size()) {
                GrowCells();
                return CellSlot(x, z, layer);
            }
            cell.key = key;
            ++_cellCount;
            return static_cast<uint32_t>(i);
        }
    }
}

// Doubling keeps the size a power of two. Entries remember their slot, and Unplace uses it to mend
// a list's head, so each moved cell walks its list and writes the new slot.
void PhysicsWorld::GrowCells() {
    std::vector<Cell> old(_cells.size() * 2);
    old.swap(_cells);
    const size_t mask = _cells.size() - 1;
    for (const Cell& cell : old) {
        if (cell.key == kNoCell) {
            continue;
        }
        size_t i = CellHash(cell.key) & mask;
        while (_cells[i].key != kNoCell) {
            i = (i + 1) & mask;
        }
        _cells[i] = cell;
        for (int32_t e = cell.head; e >= 0; e = _entries[static_cast<size_t>(e)].next) {
            _entries[static_cast<size_t>(e)].slot = static_cast<uint32_t>(i);
        }
    }
}

// Freed entries form a list through nextOwn and are used first. Otherwise the vector grows, which
// invalidates references to entries held by the caller.
int32_t PhysicsWorld::NewEntry() {
    if (_freeEntry >= 0) {
        const int32_t e = _freeEntry;
        _freeEntry = _entries[static_cast<size_t>(e)].nextOwn;
        return e;
    }
    _entries.emplace_back();
    return static_cast<int32_t>(_entries.size() - 1);
}

void PhysicsWorld::CompactEntries() {
    // Each cell's entries side by side, in the order its list walks them.
    std::vector<int32_t> moved(_entries.size(), -1);
    // Only entries reachable from a cell are copied, so freed ones drop out and the free list ends
    // up empty. Every stored index is translated through moved; missing one would leave a link
    // into the old layout.
    std::vector<GridEntry> packed;
    packed.reserve(_entries.size() + _entries.size() / 2);  // room for movers to spread
    for (Cell& cell : _cells) {
        for (int32_t e = cell.head; e >= 0; e = _entries[static_cast<size_t>(e)].next) {
            moved[static_cast<size_t>(e)] = static_cast<int32_t>(packed.size());
            packed.push_back(_entries[static_cast<size_t>(e)]);
        }
    }
    auto to = [&](int32_t e) { return e >= 0 ? moved[static_cast<size_t>(e)] : -1; };
    for (GridEntry& entry : packed) {
        entry.prev = to(entry.prev);
        entry.next = to(entry.next);
        entry.nextOwn = to(entry.nextOwn);
    }
    for (Cell& cell : _cells) {
        cell.head = to(cell.head);
    }
    for (Placement& placement : _placements) {
        placement.firstEntry = to(placement.firstEntry);
    }
    _entries.swap(packed);
    _freeEntry = -1;
}

// Takes the volume out of _large and out of each cell's list, and gives its entries back. The
// lists are doubly linked, so no cell has to be searched. The reset Placement makes a second call
// harmless.
void PhysicsWorld::Unplace(Volume* c) {
    Placement& placement = _placements[c->_id];
    if (placement.large) {
        _large.erase(std::remove(_large.begin(), _large.end(), c), _large.end());
    }
    for (int32_t e = placement.firstEntry; e >= 0;) {
        GridEntry& entry = _entries[static_cast<size_t>(e)];
        if (entry.prev >= 0) {
            _entries[static_cast<size_t>(entry.prev)].next = entry.next;
        } else {
            _cells[entry.slot].head = entry.next;
        }
        if (entry.next >= 0) {
            _entries[static_cast<size_t>(entry.next)].prev = entry.prev;
        }
        // Read before the field is reused as the free list's link, or the walk would wander into
        // freed entries.
        const int32_t nextOwn = entry.nextOwn;
        entry.nextOwn = _freeEntry;
        _freeEntry = e;
        e = nextOwn;
    }
    placement = Placement{};
}

// Layers are numbered in the order they are first met and are never dropped. -1 means there is no
// room for a new name.
int32_t PhysicsWorld::LayerIndex(const std::string& name) {
    const auto known = std::find(_layers.begin(), _layers.end(), name);
    if (known != _layers.end()) {
        return static_cast<int32_t>(known - _layers.begin());
    }
    if (_layers.size() >= Volume::kMaxLayers) {
        return -1;
    }
    _layers.push_back(name);
    return static_cast<int32_t>(_layers.size() - 1);
}

// Turns names into an index, one bit for the volume's own layer and a mask of those it reacts to.
// No names in reactsTo means every layer. Reacting to layers 1 and 3 gives the mask 2 + 8 = 10.
void PhysicsWorld::KnowLayers(Volume* c) {
    c->_layersKnown = true;
    const int32_t own = LayerIndex(c->layer);
    bool full = own < 0;
    c->_layerIndex = full ? 0 : static_cast<uint32_t>(own);
    c->_layerBit = 1u << c->_layerIndex;
    c->_mask = c->reactsTo.empty() ? ~0u : 0u;
    for (const std::string& name : c->reactsTo) {
        const int32_t index = LayerIndex(name);
        full = full || index < 0;
        c->_mask |= index < 0 ? 0u : 1u << index;
    }
    if (full) {
        // Nothing to tell it apart by: it reacts as if no layers were named.
        c->_layerIndex = 0;
        c->_layerBit = 1;
        c->_mask = ~0u;
        Log::Error(fmt::format("More than {} layers of volumes: this one reacts to every layer",
                               Volume::kMaxLayers),
                   c);
    }
}

// Runs only after volumes joined, since a new size means placing every volume again.
void PhysicsWorld::FitCells() {
    _joined = false;
    if (_fixedCells || _volumes.empty()) {
        return;
    }
    // The middle width of the volumes on the ground: a cell as wide holds
    // few of them, and each stands in about four cells.
    _widths.clear();
    for (Volume* c : _volumes) {
        const Bounds& b = c->WorldBounds();
        _widths.push_back(std::max(b.max.x - b.min.x, b.max.z - b.min.z));
    }
    const auto middle = _widths.begin() + static_cast<ptrdiff_t>(_widths.size() / 2);
    std::nth_element(_widths.begin(), middle, _widths.end());
    const float width = std::clamp(2.0f * *middle, 0.25f, 64.0f);
    // The band avoids rebuilding for small shifts. With cells of 4, anything between 3 and 5.32 is
    // kept: a middle width of 2 asks for 4 and changes nothing, one of 5 asks for 10 and rebuilds.
    if (width > _cellSize * 0.75f && width < _cellSize * 1.33f) {
        return;
    }
    _cellSize = width;
    // Unplacing first empties _large and resets the placements. Cells and entries can then be
    // cleared without leaving any index into them.
    for (Volume* c : _volumes) {
        Unplace(c);
    }
    std::fill(_cells.begin(), _cells.end(), Cell{});
    _cellCount = 0;
    _entries.clear();
    _freeEntry = -1;
    for (Volume* c : _volumes) {
        Place(c);
    }
}

// Adds to what the volume already has, so Unplace must come first if it stands in the grid. Asking
// for WorldBounds here also refreshes the cached bounds and shape that FindPartners reads
// directly.
void PhysicsWorld::Place(Volume* c) {
    if (!c->_layersKnown) {
        KnowLayers(c);
    }
    const Bounds& bounds = c->WorldBounds();
    const float inverse = 1.0f / _cellSize;
    auto cellOf = [inverse](float v) { return FloorToInt(v * inverse); };
    // Columns over the ground: the island is flat, so height does not split
    // the grid (the bounds test still sees it).
    const int32_t x0 = cellOf(bounds.min.x), z0 = cellOf(bounds.min.z);
    const int32_t x1 = cellOf(bounds.max.x), z1 = cellOf(bounds.max.z);
    Placement& placement = _placements[c->_id];
    // More than 64 cells would cost more to keep up than they save, so the volume goes on the list
    // checked against everyone: 8 by 8 stays in the grid, 9 by 8 does not. The 64-bit sums keep
    // huge bounds from overflowing.
    if ((int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1) > 64) {
        placement.large = true;
        _large.push_back(c);
        return;
    }
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t z = z0; z <= z1; ++z) {
            const uint32_t slot = CellSlot(x, z, c->_layerIndex);
            const int32_t e = NewEntry();  // may move the entries: index them anew
            GridEntry& entry = _entries[static_cast<size_t>(e)];
            // The entry carries copies of all that the first test needs, so walking a cell does
            // not touch the volumes. It becomes the head of two lists: the cell's, through next,
            // and the volume's own, through nextOwn.
            entry = {
                bounds, c->_id, c->_layerIndex,    c->_layerBit,        c->_mask, c->trigger, x, z,
                slot,   -1,     _cells[slot].head, placement.firstEntry};
            if (entry.next >= 0) {
                _entries[static_cast<size_t>(entry.next)].prev = e;
            }
            _cells[slot].head = e;
            placement.firstEntry = e;
        }
    }
}

// The flag keeps a volume from being queued twice however often it moves between steps. _movedById
// holds the same fact by id for the pair comparison in Step.
void PhysicsWorld::MarkMoved(Volume* c) {
    if (!c->_moved) {
        c->_moved = true;
        _movedById[c->_id] = 1;
        _moved.push_back(c);
    }
}

// One transform may carry several volumes and all of them move with it; a transform with none here
// is ignored.
void PhysicsWorld::OnTransformMoved(Transform& transform) {
    auto it = _byTransform.find(&transform);
    if (it != _byTransform.end()) {
        for (Volume* c : it->second) {
            MarkMoved(c);
        }
    }
}

void PhysicsWorld::Add(Volume* volume) {
    if (volume->_index >= 0) {
        return;
    }
    // A reused id finds its placement reset by Unplace and its partner list emptied by
    // ForgetPairsOf, so only _byId needs setting.
    if (_freeIds.empty()) {
        volume->_id = static_cast<uint32_t>(_byId.size());
        _byId.push_back(volume);
        _placements.emplace_back();
        _partners.emplace_back().reserve(8);
        _movedById.push_back(0);
    } else {
        volume->_id = _freeIds.back();
        _freeIds.pop_back();
        _byId[volume->_id] = volume;
    }
    ++_added;
    _joined = true;
    volume->_layersKnown = false;
    volume->_index = static_cast<int32_t>(_volumes.size());
    volume->_boundsVersion = 0;
    volume->_moved = false;
    _volumes.push_back(volume);
    Transform* t = volume->GetTransform();
    t->SetMoveListener(this);
    _byTransform[t].push_back(volume);
    // Placed at the next step, when its fields have been set.
    MarkMoved(volume);
}

// --- Pairs ---------------------------------------------------------------------

void PhysicsWorld::Pair(uint32_t a, uint32_t b) {
    // A pair is held on both sides and counted once. Nothing here looks for a duplicate, so the
    // caller must know that the pair is new.
    _partners[a].push_back(b);
    _partners[b].push_back(a);
    ++_pairCount;
}

// The last id fills the gap, so partner lists have no lasting order and Step sorts them before
// comparing. The pair must exist, as the count drops either way.
void PhysicsWorld::Unpair(uint32_t a, uint32_t b) {
    auto drop = [](std::vector<uint32_t>& list, uint32_t id) {
        auto it = std::find(list.begin(), list.end(), id);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    drop(_partners[a], b);
    drop(_partners[b], a);
    --_pairCount;
}

void PhysicsWorld::ForgetPairsOf(uint32_t id, Volume* as) {
    // In pair order, which for one volume's pairs is its partners' order.
    // The list is borrowed: a handler that removes another volume nests.
    std::vector<uint32_t> others = std::move(_others);
    others.assign(_partners[id].begin(), _partners[id].end());
    std::sort(others.begin(), others.end());
    // All pairs are dropped before any handler runs, so a nested removal finds none of them left
    // to report again.
    for (uint32_t other : others) {
        Unpair(id, other);
    }
    for (uint32_t other : others) {
        if (Volume* partner = Find(other)) {
            // The removed volume itself gets no call; only its partners do. During a step's
            // clean-up as is null.
            EachComponent(partner, [&](Component* c) { c->OnTriggerLeft(as); });
        }
    }
    others.clear();
    _others = std::move(others);
}

void PhysicsWorld::Remove(Volume* volume) {
    if (volume->_index < 0) {
        return;
    }
    Volume* last = _volumes.back();
    _volumes[static_cast<size_t>(volume->_index)] = last;
    // The order matters when the volume is itself the last one: the -1 must be written after this
    // line, or it would stay marked as registered.
    last->_index = volume->_index;
    _volumes.pop_back();
    volume->_index = -1;
    Unplace(volume);
    auto& siblings = _byTransform[volume->GetTransform()];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), volume), siblings.end());
    if (siblings.empty()) {
        _byTransform.erase(volume->GetTransform());
    }
    _moved.erase(std::remove(_moved.begin(), _moved.end(), volume), _moved.end());
    volume->_moved = false;
    _movedById[volume->_id] = 0;
    const uint32_t id = volume->_id;
    // The id is held back until the step ends: changes still waiting name volumes by id, and a
    // newcomer given this one would receive calls meant for the old volume.
    if (_stepping) {
        // Its partners hear of it once the step's events are out.
        _byId[id] = nullptr;
        _removedDuringStep.push_back(id);
        return;
    }
    // It stops reporting; whatever it was touching hears that it left.
    _byId[id] = nullptr;
    ForgetPairsOf(id, volume);
    _freeIds.push_back(id);
}

void PhysicsWorld::SendEnter(Volume* a, Volume* b) {
    EachComponent(a, [&](Component* c) { c->OnTriggerEntered(b); });
    // The first side's handlers may have removed either volume; the second side is told only if
    // both are still registered under their ids.
    if (Find(a->_id) == a && Find(b->_id) == b) {
        EachComponent(b, [&](Component* c) { c->OnTriggerEntered(a); });
    }
}

void PhysicsWorld::SendExit(Volume* a, Volume* b) {
    EachComponent(a, [&](Component* c) { c->OnTriggerLeft(b); });
    if (Find(a->_id) == a && Find(b->_id) == b) {
        EachComponent(b, [&](Component* c) { c->OnTriggerLeft(a); });
    }
}

// The volumes a mover touches now, into _found, sorted.
// --- The step ------------------------------------------------------------------

void PhysicsWorld::FindPartners(Volume* p) {
    // Gives each partner once: large volumes are not in the grid, and a pair sharing cells is
    // taken in one. Step's merge relies on that and on the sorting.
    _found.clear();
    const Bounds& a = p->_bounds;
    const uint32_t pid = p->_id;
    const bool pTrigger = p->trigger;
    const uint32_t pLayer = p->_layerBit, pMask = p->_mask;
    auto touches = [&](uint32_t qid) {
        Volume* q = _byId[qid];
        ++_shapeTests;
        return q->Owner() != p->Owner() && Intersects(*p, *q);
    };
    // The cheap checks go first. At least one of the two must be a trigger, and each must react to
    // the layer of the other; one side alone is not enough.
    auto test = [&](const Bounds& b, uint32_t qid, bool qTrigger, uint32_t qLayer, uint32_t qMask) {
        return qid != pid && (pTrigger || qTrigger) && (pMask & qLayer) && (qMask & pLayer) &&
               a.Overlaps(b);
    };
    auto testVolume = [&](Volume* q) {
        return test(q->_bounds, q->_id, q->trigger, q->_layerBit, q->_mask);
    };
    const Placement& placement = _placements[pid];
    if (placement.large) {
        for (Volume* q : _volumes) {
            if (testVolume(q) && touches(q->_id)) {
                _found.push_back(q->_id);
            }
        }
    } else {
        // A pair sharing several cells is taken in one only: the cell of
        // the low corner of where their bounds meet.
        const float inverse = 1.0f / _cellSize;
        auto cellOf = [inverse](float v) { return FloorToInt(v * inverse); };
        const auto layers = static_cast<uint32_t>(_layers.size());
        for (int32_t own = placement.firstEntry; own >= 0;) {
            const GridEntry& mine = _entries[static_cast<size_t>(own)];
            own = mine.nextOwn;
            for (uint32_t layer = 0; layer < layers; ++layer) {
                if (!(pMask & (1u << layer))) {
                    continue;
                }
                // The entry already knows its slot for its own layer, which spares a hash lookup.
                // For other layers a missing cell means nobody stands there.
                const int32_t slot = layer == mine.layerIndex
                                         ? static_cast<int32_t>(mine.slot)
                                         : FindCell(mine.cellX, mine.cellZ, layer);
                for (int32_t e = slot < 0 ? -1 : _cells[static_cast<size_t>(slot)].head; e >= 0;) {
                    const GridEntry& q = _entries[static_cast<size_t>(e)];
                    e = q.next;
                    if (!test(q.bounds, q.id, q.trigger, q.layerBit, q.mask)) {
                        continue;
                    }
                    const Bounds& b = q.bounds;
                    // With cells of 4 and low x edges at 3 and 5, the meeting starts at 5, in
                    // column 1, so only the entry in that column goes on. Both volumes have an
                    // entry there because the corner lies inside both bounds.
                    if (cellOf(std::max(a.min.x, b.min.x)) != mine.cellX ||
                        cellOf(std::max(a.min.z, b.min.z)) != mine.cellZ) {
                        continue;
                    }
                    if (touches(q.id)) {
                        _found.push_back(q.id);
                    }
                }
            }
        }
        for (Volume* q : _large) {
            if (testVolume(q) && touches(q->_id)) {
                _found.push_back(q->_id);
            }
        }
    }
    std::sort(_found.begin(), _found.end());
}

void PhysicsWorld::Step() {
    if (_joined) {
        FitCells();
    }
    // Movers take their new places in the grid.
    for (Volume* c : _moved) {
        // Every mover must be placed before any looks for partners, or one would be tested against
        // another's old bounds.
        Unplace(c);
        Place(c);
    }
    // Many placed anew at once (a scene arriving): lay the cells out anew
    // so that a walk through one reads its neighbours from one place. A
    // crowd on the move is no reason: that would cost a copy every step.
    if (_added >= 256 && _added * 4 >= _volumes.size()) {
        CompactEntries();
        _added = 0;
    }

    // Only a pair with a mover can change. Each mover's partners now are
    // set against those it had; a pair of movers is counted from the side
    // of the lower id.
    _changes.clear();
    for (Volume* p : _moved) {
        const uint32_t pid = p->_id;
        FindPartners(p);
        std::vector<uint32_t>& had = _partners[pid];
        std::sort(had.begin(), had.end());
        // If 3 and 7 both moved, 7 skips 3 and 3 counts 7, so the change is recorded once. A
        // partner that did not move is always counted, as it makes no search of its own.
        auto counted = [&](uint32_t qid) { return !(_movedById[qid] && qid < pid); };
        size_t i = 0, j = 0;
        // Walks two sorted lists side by side: an id only in had is a pair that ended, one only in
        // _found a pair that began, and one in both is no change. Had {2, 5} and found {5, 9} give
        // an end for 2 and a beginning for 9.
        while (i < had.size() || j < _found.size()) {
            if (j >= _found.size() || (i < had.size() && had[i] < _found[j])) {
                if (counted(had[i])) {
                    _changes.push_back({PairKey(pid, had[i]), false});
                }
                ++i;
            } else if (i >= had.size() || _found[j] < had[i]) {
                if (counted(_found[j])) {
                    _changes.push_back({PairKey(pid, _found[j]), true});
                }
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
    }
    for (Volume* c : _moved) {
        c->_moved = false;
        _movedById[c->_id] = 0;
    }
    _moved.clear();

    // What began and what ended, in pair order.
    std::sort(_changes.begin(), _changes.end(),
              [](const Change& x, const Change& y) { return x.key < y.key; });
    // Pairs are updated only now, as doing it during the comparison would alter the lists other
    // movers still have to read. All are settled before the first handler runs.
    for (const Change& change : _changes) {
        const auto a = static_cast<uint32_t>(change.key >> 32);
        const auto b = static_cast<uint32_t>(change.key);
        change.began ? Pair(a, b) : Unpair(a, b);
    }
    // From here to the end of the loop Remove only notes the id. Volumes that handlers add or move
    // go into the emptied _moved and wait for the next step.
    _stepping = true;
    for (const Change& change : _changes) {
        Volume* a = Find(static_cast<uint32_t>(change.key >> 32));
        Volume* b = Find(static_cast<uint32_t>(change.key));
        // A volume removed by an earlier handler is no longer found, and the event for its pair is
        // dropped.
        if (a && b) {
            change.began ? SendEnter(a, b) : SendExit(a, b);
        }
    }
    _stepping = false;

    // Volumes that went away during the events: their partners hear it now.
    for (size_t i = 0; i < _removedDuringStep.size(); ++i) {
        const uint32_t removed = _removedDuringStep[i];
        // The partners get null because the volume may be gone by now. Only after this call is the
        // id free for a new volume.
        ForgetPairsOf(removed, nullptr);
        _freeIds.push_back(removed);
    }
    _removedDuringStep.clear();
}

}  // namespace Engine
