/*
 * Finds overlapping volumes and tells the components beside them when a trigger contact begins or
 * ends. A running Volume is registered with the current PhysicsWorld; a move of its Transform only
 * marks it. Step then places the marked volumes in a grid, collects candidate pairs by their
 * bounds, tests the exact shapes and compares the sorted pairs with those of the step before. A
 * volume's id stays fixed while it is registered, forms the pair keys and indexes the side tables.
 * Removals made by hooks during the events are finished afterwards.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

PhysicsWorld* g_physics = nullptr;

float MaxAbs(const Vector3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// The projection is held between 0 and 1, so a point past an end gets that end. A segment of
// almost no length counts as the point a, which avoids dividing by zero.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len = glm::dot(ab, ab);
    if (len < 1e-12f) {
        return a;
    }
    return a + ab * std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f);
}

// The shortest distance between two segments, squared.
float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    // The nearest points are fractions s and t along the two segments. Segments without length are
    // handled apart, since spheres arrive as such points and a or e would be a zero divisor.
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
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
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // A t outside the segment is clamped and s worked out again for that end. On one line,
            // with segments from 0 to 2 and from 5 to 6, s starts at 0 and t at -5; t becomes 0, s
            // becomes 10/4 held to 1, and the squared distance is 9.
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

struct OrientedBox {
    Vector3 center;
    Vector3 axis[3];
    Vector3 half;

    explicit OrientedBox(const Volume::WorldShape& shape) : center(shape.a), half(shape.half) {
        for (int i = 0; i < 3; ++i) {
            axis[i] = shape.axis[i];
        }
    }

    Vector3 Closest(const Vector3& p) const {
        const Vector3 d = p - center;
        Vector3 q = center;
        for (int i = 0; i < 3; ++i) {
            q += axis[i] * std::clamp(glm::dot(d, axis[i]), -half[i], half[i]);
        }
        return q;
    }
};

// Separating axis test: the boxes are apart if their extents along one of 15 axes do not meet, so
// the first gap ends it. The axes are the three of each box and the nine cross products of their
// edges.
bool BoxBox(const OrientedBox& a, const OrientedBox& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            // The small addition matters for parallel edges: their cross product is almost zero,
            // and rounding alone could then show a gap that is not there.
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

bool BoxSegment(const OrientedBox& box, Vector3 a, Vector3 b, float radius) {
    // Alternate between the nearest point of the segment and of the box.
    Vector3 p = ClosestOnSegment(box.center, a, b);
    Vector3 q = box.Closest(p);
    // Each round projects one point onto the other shape, so the distance shrinks or stays the
    // same. For a sphere, whose segment ends coincide, the first pass already settles it.
    for (int i = 0; i < 4; ++i) {
        p = ClosestOnSegment(q, a, b);
        q = box.Closest(p);
    }
    const Vector3 d = p - q;
    return glm::dot(d, d) <= radius * radius;
}

// floor() for grid coordinates, without the library call.
inline int32_t FloorToInt(float v) {
    // The cast rounds towards zero, so negative fractions need one less: -0.5 casts to 0 and
    // becomes -1, while -2.0 stays -2.
    const auto i = static_cast<int32_t>(v);
    return i - (v < static_cast<float>(i));
}

// Packs three coordinates of 21 bits each. The offset makes negatives positive, so -1 becomes
// 1048575. Coordinates from -1048576 to 1048575 get distinct keys; beyond that they wrap and cells
// share a key.
uint64_t CellKey(int x, int y, int z) {
    auto part = [](int v) {
        return static_cast<uint64_t>(static_cast<uint32_t>(v + (1 << 20)) & 0x1FFFFF);
    };
    return (part(x) << 42) | (part(y) << 21) | part(z);
}

// Reaches the running components of the volume's object, the volume itself included. The size is
// read anew each time, since a hook may change the list or free the object, which ends the loop. A
// throw is logged and the next component still gets its call.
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

// ComputeBounds also fills _shape, so bounds and exact shape belong to the same placement. Only
// the transform's version is compared; it starts at 1, so a _boundsVersion of 0, as set by Add,
// forces a new computation.
const Bounds& Volume::WorldBounds() {
    const uint64_t version = GetTransform()->WorldVersion();
    if (version != _boundsVersion) {
        _bounds = ComputeBounds();
        _boundsVersion = version;
    }
    return _bounds;
}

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

// Each of the first three matrix columns is a box axis times its scale: its length gives the
// scale, the division the direction. A column scaled to nothing gets a unit axis instead.
Bounds BoxVolume::ComputeBounds() {
    const Matrix4 m = GetTransform()->WorldMatrix();
    _shape.a = Vector3(m * Vector4(center, 1.0f));
    Vector3 extent(0.0f);
    for (int i = 0; i < 3; ++i) {
        const Vector3 column(m[i]);
        const float length = glm::length(column);
        _shape.axis[i] = length > 1e-9f ? column / length : Vector3(i == 0, i == 1, i == 2);
        _shape.half[i] = std::abs(size[i]) * 0.5f * length;
        // The bounds must cover the turned axes together. A box of half size 1 turned 45 degrees
        // about y reaches 0.707 + 0.707, about 1.414, along x and z, and still 1 along y.
        extent += glm::abs(_shape.axis[i]) * _shape.half[i];
    }
    return {_shape.a - extent, _shape.a + extent};
}

Vector3 SphereVolume::WorldCenter() const {
    return GetTransform()->ToWorld(center);
}
float SphereVolume::WorldRadius() const {
    return std::abs(radius) * MaxAbs(GetTransform()->WorldScale());
}
Bounds SphereVolume::ComputeBounds() {
    _shape.a = _shape.b = WorldCenter();
    _shape.radius = WorldRadius();
    return {_shape.a - Vector3(_shape.radius), _shape.a + Vector3(_shape.radius)};
}

// The height includes the round ends, so the inner segment stops one radius short of each. Height
// 2 and radius 0.5 give a half length of 0.5; height 1 and radius 1 would give -0.5, which is held
// at 0 and leaves a sphere.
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

// Putting the lower shape first leaves three cases: box with box, box with segment, segment with
// segment. This depends on the order of the Shape values. Exact contact counts: spheres of radius
// 1 and 2 with centres 3 apart give 9 <= 9.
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

PhysicsWorld::PhysicsWorld(float cellSize) : _cellSize(cellSize), _previous(g_physics) {
    g_physics = this;
}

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

PhysicsWorld::CellRange PhysicsWorld::RangeOf(const Bounds& b) const {
    const float inverse = 1.0f / _cellSize;
    auto cellOf = [inverse](float v) { return FloorToInt(v * inverse); };
    // Columns over the ground: the island is flat, so height does not split
    // the grid (the bounds test still sees it).
    CellRange r{cellOf(b.min.x), 0, cellOf(b.min.z), cellOf(b.max.x), 0, cellOf(b.max.z), false};
    // A volume over more than 64 columns goes on a plain list instead of into every cell: 8 by 8
    // columns still use the grid, 9 by 8 do not.
    r.large = r.Count() > 64;
    return r;
}

// Works from the range that Place stored, not from the present bounds: the volume may have moved
// since, and must leave its old cells.
void PhysicsWorld::Unplace(Volume* c) {
    CellRange& r = _ranges[c->_id];
    if (r.large) {
        _large.erase(std::remove(_large.begin(), _large.end(), c), _large.end());
    } else {
        int k = 0;
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            for (int32_t y = r.y0; y <= r.y1; ++y) {
                for (int32_t z = r.z0; z <= r.z1; ++z, ++k) {
                    // Cells found before are at hand; the map keeps them in place.
                    auto& cell =
                        k < CellRange::kKept && r.cells[k] ? *r.cells[k] : _grid[CellKey(x, y, z)];
                    for (auto& entry : cell) {
                        if (entry.volume == c) {
                            entry = cell.back();
                            cell.pop_back();
                            break;
                        }
                    }
                }
            }
        }
    }
    r = CellRange{};
}

void PhysicsWorld::Place(Volume* c) {
    const Bounds& bounds = c->WorldBounds();
    CellRange r = RangeOf(bounds);
    if (r.large) {
        _large.push_back(c);
    } else {
        int k = 0;
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            for (int32_t y = r.y0; y <= r.y1; ++y) {
                for (int32_t z = r.z0; z <= r.z1; ++z, ++k) {
                    auto& cell = _grid[CellKey(x, y, z)];
                    // The entry copies the bounds and the trigger flag, so the search need not
                    // reach for the volume. The copies are renewed only when it is placed again.
                    cell.push_back({bounds, c, c->_id, c->trigger});
                    if (k < CellRange::kKept) {
                        r.cells[k] = &cell;
                    }
                }
            }
        }
    }
    _ranges[c->_id] = r;
}

// The flag, the table by id and the list change together. The flag keeps a volume from being
// listed twice, however often it moves between steps.
void PhysicsWorld::MarkMoved(Volume* c) {
    if (!c->_moved) {
        c->_moved = true;
        _movedById[c->_id] = 1;
        _moved.push_back(c);
    }
}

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
    // _byId, _ranges and _movedById are indexed by id and grow together. Unlike the id, _index can
    // change while a volume is registered, when Remove fills a gap.
    if (_freeIds.empty()) {
        volume->_id = static_cast<uint32_t>(_byId.size());
        _byId.push_back(volume);
        _ranges.emplace_back();
        _movedById.push_back(0);
    } else {
        volume->_id = _freeIds.back();
        _freeIds.pop_back();
        _byId[volume->_id] = volume;
    }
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

// Filtering keeps the pairs in ascending order, which the merge in Step relies on. The list is
// exchanged before any hook runs, so hooks find the pairs already gone.
void PhysicsWorld::ForgetPairsOf(uint32_t id, bool tellOthers) {
    std::vector<uint64_t> kept;
    std::vector<Volume*> others;
    for (uint64_t key : _overlaps) {
        const auto a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
        if (a == id || b == id) {
            if (Volume* other = Find(a == id ? b : a)) {
                others.push_back(other);
            }
        } else {
            kept.push_back(key);
        }
    }
    _overlaps.swap(kept);
    if (tellOthers) {
        Volume* self = Find(id);
        for (Volume* other : others) {
            EachComponent(other, [&](Component* c) { c->OnTriggerLeft(self); });
        }
    }
}

void PhysicsWorld::Remove(Volume* volume) {
    if (volume->_index < 0) {
        return;
    }
    // The last volume takes the freed slot. Setting _index to -1 comes afterwards, so it also
    // holds when the removed volume is itself the last.
    Volume* last = _volumes.back();
    _volumes[static_cast<size_t>(volume->_index)] = last;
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
    if (_stepping) {
        // Its partners hear of it once the step's events are out.
        _byId[id] = nullptr;
        // The id is kept out of _freeIds until the events are over; given to a new volume now, it
        // would make this step's pair keys name the wrong one.
        _removedDuringStep.push_back(id);
        return;
    }
    // It stops reporting; whatever it was touching hears that it left.
    ForgetPairsOf(id, true);
    // Cleared only after the partners were told, as ForgetPairsOf looks up the leaving volume by
    // id. The id is freed last, so a volume added by a hook cannot take it early.
    _byId[id] = nullptr;
    _freeIds.push_back(id);
}

void PhysicsWorld::SendEnter(Volume* a, Volume* b) {
    EachComponent(a, [&](Component* c) { c->OnTriggerEntered(b); });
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

void PhysicsWorld::Consider(uint32_t a, uint32_t b) {
    _candidates.push_back(PairKey(a, b));
}

void PhysicsWorld::Step() {
    // Movers take their new places in the grid.
    for (Volume* c : _moved) {
        Unplace(c);
        Place(c);
    }

    // Only a pair with a mover can change: movers look for partners in
    // their cells. A pair sharing several cells is taken in one only, the
    // cell of the low corner of where their bounds meet; a pair of movers
    // from the side of the lower id.
    _candidates.clear();
    const float inverse = 1.0f / _cellSize;
    auto cellOf = [inverse](float v) { return FloorToInt(v * inverse); };
    for (Volume* p : _moved) {
        const CellRange& r = _ranges[p->_id];
        const Bounds& a = p->_bounds;
        const uint32_t pid = p->_id;
        const bool pTrigger = p->trigger;
        auto test = [&](const Bounds& b, uint32_t qid, bool qTrigger) {
            return qid != pid && !(_movedById[qid] && qid < pid) && (pTrigger || qTrigger) &&
                   a.Overlaps(b);
        };
        if (r.large) {
            for (Volume* q : _volumes) {
                if (test(q->_bounds, q->_id, q->trigger)) {
                    Consider(pid, q->_id);
                }
            }
            continue;
        }
        int k = 0;
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            for (int32_t y = r.y0; y <= r.y1; ++y) {
                for (int32_t z = r.z0; z <= r.z1; ++z, ++k) {
                    const std::vector<GridEntry>* cell =
                        k < CellRange::kKept ? r.cells[k] : nullptr;
                    if (!cell) {
                        const auto found = _grid.find(CellKey(x, y, z));
                        if (found == _grid.end()) {
                            continue;
                        }
                        cell = &found->second;
                    }
                    for (const GridEntry& q : *cell) {
                        if (!test(q.bounds, q.id, q.trigger)) {
                            continue;
                        }
                        const Bounds& b = q.bounds;
                        // With a cell size of 10, bounds from 5 to 25 and from 12 to 30 along x
                        // share columns 1 and 2. Their overlap starts at 12, so the pair is taken
                        // at x = 1 and passed over at x = 2.
                        if (cellOf(std::max(a.min.x, b.min.x)) != x ||
                            cellOf(std::max(a.min.z, b.min.z)) != z) {
                            continue;
                        }
                        Consider(pid, q.id);
                    }
                }
            }
        }
        for (Volume* q : _large) {
            if (!q->_moved && test(q->_bounds, q->_id, q->trigger)) {
                Consider(pid, q->_id);
            }
        }
    }

    // Touching pairs of two still volumes carry over; the rest are tested.
    _current.clear();
    for (uint64_t key : _overlaps) {
        const auto a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
        if (Find(a) && Find(b) && !_movedById[a] && !_movedById[b]) {
            _current.push_back(key);
        }
    }
    for (uint64_t key : _candidates) {
        Volume* a = _byId[static_cast<uint32_t>(key >> 32)];
        Volume* b = _byId[static_cast<uint32_t>(key)];
        if (a->Owner() != b->Owner() && Intersects(*a, *b)) {
            _current.push_back(key);
        }
    }
    std::sort(_current.begin(), _current.end());
    _current.erase(std::unique(_current.begin(), _current.end()), _current.end());
    // The marks are cleared before the events, so a volume moved by a hook is marked afresh for
    // the next step.
    for (Volume* c : _moved) {
        c->_moved = false;
        _movedById[c->_id] = 0;
    }
    _moved.clear();

    // What began and what ended, both in pair order.
    _stepping = true;
    // The pairs of the last step move to a buffer kept for that, so that a
    // step with nothing new allocates nothing.
    std::vector<uint64_t>& previous = _previousOverlaps;
    previous.swap(_overlaps);
    _overlaps.assign(_current.begin(), _current.end());
    size_t i = 0, j = 0;
    // Merges two ascending lists without repeats. With 5 and 9 before and 5 and 12 now, 5 is in
    // both and raises nothing, 9 is below 12 and has ended, and 12 has begun.
    while (i < previous.size() || j < _current.size()) {
        const bool ended =
            j >= _current.size() || (i < previous.size() && previous[i] < _current[j]);
        const bool began =
            i >= previous.size() || (j < _current.size() && _current[j] < previous[i]);
        const uint64_t key = ended ? previous[i] : _current[j];
        Volume* a = Find(static_cast<uint32_t>(key >> 32));
        Volume* b = Find(static_cast<uint32_t>(key));
        if (a && b) {
            if (ended) {
                SendExit(a, b);
            } else if (began) {
                SendEnter(a, b);
            }
        }
        if (ended) {
            ++i;
        } else if (began) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    previous.clear();
    // Lowered before the loop below, so a removal made by its hooks is carried out at once and
    // does not add to the list being walked.
    _stepping = false;

    // Volumes that went away during the events: their partners hear it now.
    for (uint32_t removed : _removedDuringStep) {
        std::vector<Volume*> others;
        std::vector<uint64_t> kept;
        for (uint64_t key : _overlaps) {
            const auto a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
            if (a == removed || b == removed) {
                if (Volume* other = Find(a == removed ? b : a)) {
                    others.push_back(other);
                }
            } else {
                kept.push_back(key);
            }
        }
        _overlaps.swap(kept);
        for (Volume* other : others) {
            // Partners get null here, as the volume may be freed by now; OnTriggerLeft has to
            // allow for that.
            EachComponent(other, [&](Component* c) { c->OnTriggerLeft(nullptr); });
        }
        // _overlaps no longer names this id, so it can be given out again.
        _freeIds.push_back(removed);
    }
    _removedDuringStep.clear();
}

}  // namespace Engine
