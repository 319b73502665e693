// The navigation of a build without Recast and Detour (the browser's): the
// walkable geometry rasterised into a height grid, eroded by the agents'
// radius, with obstacles carving cells out of it. Paths are found on the
// grid and pulled straight; agents steer along them. Agents do not avoid
// each other here.
//   The grid      floors, steps between cells, erosion and carving
//   Queries       nearest points, paths, moves along the surface
//   Agents        destinations, velocity and direct moves, stepped each frame
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/navigation/Navigation.h"
#include "engine/navigation/NavigationCommon.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

// The navigation made last. Each instance remembers the one before it and puts it back when it
// goes, so nested ones must be destroyed in reverse order.
Navigation* g_navigation = nullptr;
// Minus infinity, so that std::max with a real height replaces it at once and an equality test
// recognises it exactly.
constexpr float kNoFloor = -std::numeric_limits<float>::infinity();
constexpr float kArrived = 0.05f;  // metres from a corner that count as there

// What the grid knows of one agent on it. Agents find theirs by index, so a walker that leaves is
// marked unused and its slot handed on; erasing it would shift the indices of the others.
struct Walker {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    Vector3 requested{0.0f};  // a velocity asked for instead of a path
    bool byVelocity = false;
    std::vector<Vector3> corners;
    // The corner being walked to. A new path sets it to 1, because corner 0 is the place the
    // walker set out from.
    size_t next = 0;
    bool used = false;
};

}  // namespace

// The grid and everyone on it. Build() fills `floor` once; Carve() derives `open` from it again
// whenever obstacles change; the queries read both. Cells are stored row by row, z * width + x.
struct Navigation::Impl {
    // --- The grid ---
    bool hasMesh = false;
    // The lowest corner of the gathered geometry: cell (0, 0) begins at its x and z.
    Vector3 origin{0.0f};
    int width = 0, depth = 0;
    float cell = 0.2f;
    float climb = 0.4f;
    float height = 1.8f;
    int radiusCells = 2;
    std::vector<float> floor;   // the standing height of each cell, kNoFloor where none
    std::vector<uint8_t> open;  // walkable after erosion and carving
    std::vector<NavigationObstacle*> obstacles;
    std::vector<NavMeshAgent*> agents;
    std::vector<Walker> walkers;
    int room = 0;  // the most walkers at once, as the surface sized it
    // Obstacles changed since the last Carve(); the next Navigation::Step() carves again.
    bool pending = false;
    // Reused by the path search.
    mutable std::vector<float> cost;
    // The cell each one was reached from, -1 where the search has not been.
    mutable std::vector<int> from;

    // Empties the grid but leaves agents and obstacles registered, so that a later Build() can
    // place them again. The indices and marks must go with the walkers, since they would point
    // into slots that no longer exist.
    void Release() {
        hasMesh = false;
        floor.clear();
        open.clear();
        walkers.clear();
        room = 0;
        for (NavMeshAgent* a : agents) {
            a->_index = -1;
        }
        for (NavigationObstacle* o : obstacles) {
            o->_ref = 0;
        }
    }

    // Good only for cells that are Inside(): at width 10, cell (-1, 1) gives 9, which is the last
    // cell of the row before.
    int Index(int x, int z) const { return z * width + x; }
    bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < width && z < depth; }
    // Held to one cell beyond the grid's edges: a point far off the island
    // is no cell number an int cannot hold.
    int CellX(float x) const { return CellOf((x - origin.x) / cell, width); }
    int CellZ(float z) const { return CellOf((z - origin.z) / cell, depth); }
    // Rounds down before the cast, which alone would cut -0.3 to cell 0. Both limits, -1 and
    // `count`, fail Inside(), so a point off the grid stays recognisable. The clamp comes before
    // the cast because a float beyond an int's range cannot be converted.
    static int CellOf(float cells, int count) {
        return static_cast<int>(std::clamp(std::floor(cells), -1.0f, static_cast<float>(count)));
    }
    // The height is the cell's floor, so the cell must be inside the grid and have one.
    Vector3 Center(int x, int z) const {
        return Vector3(origin.x + (static_cast<float>(x) + 0.5f) * cell, floor[Index(x, z)],
                       origin.z + (static_cast<float>(z) + 0.5f) * cell);
    }
    // Inside() is asked first, as it guards the index.
    bool Open(int x, int z) const { return Inside(x, z) && open[Index(x, z)]; }
    // Whether a walker steps between these neighbouring cells.
    bool Step(int x0, int z0, int x1, int z1) const {
        // Drops count like rises: a walker goes down no further than it climbs. Just the target is
        // checked for being open; the first cell must be inside the grid. For a diagonal the
        // callers also test the two cells beside it.
        return Open(x1, z1) && std::abs(floor[Index(x1, z1)] - floor[Index(x0, z0)]) <= climb;
    }

    // Makes `floor` in two passes over the triangles: the first finds the highest walkable surface
    // of each cell, the second takes away floors without headroom. On false the settings are
    // already changed, so the caller releases the grid.
    bool Rasterise(const NavigationSurface& s, const Detail::Geometry& g) {
        // The bounds start inside out, so that the first vertex sets both.
        Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t i = 0; i + 2 < g.verts.size(); i += 3) {
            const Vector3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        cell = s.cellSize;
        climb = s.agentMaxClimb;
        height = s.agentHeight;
        // Rounded up, so that an agent is not held closer to an edge than it is wide: a radius of
        // 0.5 on cells of 0.2 is 2.5, hence 3 cells.
        radiusCells = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
        // The extra cell holds the vertices on the far edge: a span of 2 on cells of 0.5 gives 4 +
        // 1 = 5, and the far edge falls into cell 4. Doubles, so that a huge count is still a
        // number to compare and to log.
        const double cellsX = std::ceil((double(hi.x) - lo.x) / cell) + 1;
        const double cellsZ = std::ceil((double(hi.z) - lo.z) / cell) + 1;
        // Written as a negated comparison so that a count that is not a number is refused too. The
        // limit is 16,777,216 cells, for example 4096 by 4096.
        if (!(cellsX * cellsZ <= double(1 << 24))) {
            Log::Error(fmt::format("The navigation surface is not built: cellSize: {:.0f} by "
                                   "{:.0f} cells are more than the grid holds",
                                   cellsX, cellsZ),
                       &s);
            return false;
        }
        origin = lo;
        width = static_cast<int>(cellsX);
        depth = static_cast<int>(cellsZ);
        floor.assign(static_cast<size_t>(width) * depth, kNoFloor);
        const float walkableY = std::cos(glm::radians(s.maxSlope));
        // Each triangle's height at the centres of the cells it covers.
        auto sample = [&](size_t t, auto&& visit) {
            const auto at = [&](int k) {
                const size_t v = static_cast<size_t>(g.tris[t + k]) * 3;
                return Vector3(g.verts[v], g.verts[v + 1], g.verts[v + 2]);
            };
            const Vector3 a = at(0), b = at(1), c = at(2);
            // Twice the triangle's signed area seen from above; its sign tells the winding.
            const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
            // A triangle seen edge-on, such as an upright wall, covers no ground, and the weights
            // below would divide by zero.
            if (std::abs(area) < 1e-9f) {
                return;
            }
            const int x0 = std::max(0, CellX(std::min({a.x, b.x, c.x})));
            const int x1 = std::min(width - 1, CellX(std::max({a.x, b.x, c.x})));
            const int z0 = std::max(0, CellZ(std::min({a.z, b.z, c.z})));
            const int z1 = std::min(depth - 1, CellZ(std::max({a.z, b.z, c.z})));
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    const float px = origin.x + (static_cast<float>(x) + 0.5f) * cell;
                    const float pz = origin.z + (static_cast<float>(z) + 0.5f) * cell;
                    // The weights of the three corners at this cell's centre. Dividing by the
                    // signed area makes them positive inside the triangle whichever way it is
                    // wound, so undersides are sampled as well.
                    const float u = ((b.x - px) * (c.z - pz) - (c.x - px) * (b.z - pz)) / area;
                    const float v = ((c.x - px) * (a.z - pz) - (a.x - px) * (c.z - pz)) / area;
                    const float w = 1.0f - u - v;
                    // A little slack, so that a centre on the edge two triangles share is not lost
                    // to both by rounding.
                    if (u < -1e-5f || v < -1e-5f || w < -1e-5f) {
                        continue;
                    }
                    // The same weights mix the corner heights into the height of the triangle at
                    // that centre.
                    visit(Index(x, z), u * a.y + v * b.y + w * c.y);
                }
            }
        };
        auto walkable = [&](size_t t) {
            const auto at = [&](int k) {
                const size_t v = static_cast<size_t>(g.tris[t + k]) * 3;
                return Vector3(g.verts[v], g.verts[v + 1], g.verts[v + 2]);
            };
            // The gathered triangles are wound the other way round from the
            // meshes' own (as Recast takes them): an upward face's normal
            // comes out pointing down.
            const Vector3 n = glm::cross(at(1) - at(0), at(2) - at(0));
            const float length = glm::length(n);
            // A triangle without area has no normal and is not walkable. For a level floor the
            // value is 1; at a maxSlope of 60 the limit is 0.5, and a slope exactly at the limit
            // is left out.
            return length > 0.0f && -n.y / length > walkableY;
        };
        // The highest walkable surface of a cell is its floor ...
        for (size_t t = 0; t + 2 < g.tris.size(); t += 3) {
            if (walkable(t)) {
                // One height per cell: where floors lie above each other, the grid keeps the upper
                // one.
                sample(t, [&](int i, float y) { floor[i] = std::max(floor[i], y); });
            }
        }
        // ... unless something is in the way of standing on it.
        std::vector<uint8_t> blocked(floor.size(), 0);
        // Runs after the first pass, since it needs the finished floors, and over all triangles,
        // since a steep or downward face can be in the way too.
        for (size_t t = 0; t + 2 < g.tris.size(); t += 3) {
            sample(t, [&](int i, float y) {
                // With a floor at 0, a climb of 0.4 and a height of 1.8, a surface at 1.0 blocks
                // the cell; one at 0.3 is stepped over and one at 2.0 is walked under.
                if (floor[i] != kNoFloor && y > floor[i] + climb && y < floor[i] + height) {
                    blocked[i] = 1;
                }
            });
        }
        for (size_t i = 0; i < floor.size(); ++i) {
            if (blocked[i]) {
                floor[i] = kNoFloor;
            }
        }
        return true;
    }

    // Sets the marks again that Release() cleared. Carve() goes by `_ref` and not by `carving`, so
    // this comes before it in a build.
    void MarkCarving() {
        for (NavigationObstacle* o : obstacles) {
            o->_ref = o->carving ? 1u : 0u;
        }
    }

    // The cells walkable now: floors that no obstacle carves, at least the
    // agents' radius from any edge (a cell without floor, or a step too high).
    void Carve() {
        // A copy, so that `floor` keeps the bare surface: each carving starts from it, and an
        // obstacle that has gone gives its cells back without a new rasterising.
        std::vector<uint8_t> usable(floor.size(), 0);
        for (size_t i = 0; i < floor.size(); ++i) {
            usable[i] = floor[i] != kNoFloor;
        }
        for (const NavigationObstacle* o : obstacles) {
            if (!o->_ref) {
                continue;
            }
            Vector3 lo, hi;
            if (!Detail::CarvedBox(*o, lo, hi)) {
                continue;
            }
            // The range is cut to the grid. A box wholly beyond an edge leaves it empty, because
            // its cells are held to -1 or to the cell count.
            for (int z = std::max(0, CellZ(lo.z)); z <= std::min(depth - 1, CellZ(hi.z)); ++z) {
                for (int x = std::max(0, CellX(lo.x)); x <= std::min(width - 1, CellX(hi.x)); ++x) {
                    const int i = Index(x, z);
                    // The box reaches down by one climb, so that an obstacle whose underside hangs
                    // a little above the floor still carves it. A floor above the box's top stays
                    // walkable.
                    if (usable[i] && floor[i] >= lo.y - climb && floor[i] <= hi.y) {
                        usable[i] = 0;
                    }
                }
            }
        }
        // Distance in cells from the nearest edge, by a breadth-first sweep.
        std::vector<int> distance(floor.size(), std::numeric_limits<int>::max());
        // Starts with every edge cell at distance 0, so the sweep reaches each other cell from its
        // nearest edge first.
        std::queue<int> edge;
        constexpr int kDx[4] = {1, -1, 0, 0}, kDz[4] = {0, 0, 1, -1};
        for (int z = 0; z < depth; ++z) {
            for (int x = 0; x < width; ++x) {
                const int i = Index(x, z);
                bool border = !usable[i];
                for (int k = 0; k < 4 && !border; ++k) {
                    const int nx = x + kDx[k], nz = z + kDz[k];
                    // The order matters: Inside() guards the lookups, and the height difference is
                    // taken once both cells are known to have a floor.
                    border = !Inside(nx, nz) || !usable[Index(nx, nz)] ||
                             std::abs(floor[Index(nx, nz)] - floor[i]) > climb;
                }
                if (border) {
                    distance[i] = 0;
                    edge.push(i);
                }
            }
        }
        while (!edge.empty()) {
            const int i = edge.front();
            edge.pop();
            const int x = i % width, z = i / width;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + kDx[k], nz = z + kDz[k];
                // Steps go to the four side neighbours, so a distance counts cells along x plus
                // cells along z. A cell is queued again just when its distance gets smaller, which
                // ends the sweep.
                if (Inside(nx, nz) && distance[Index(nx, nz)] > distance[i] + 1) {
                    distance[Index(nx, nz)] = distance[i] + 1;
                    edge.push(Index(nx, nz));
                }
            }
        }
        open.assign(floor.size(), 0);
        for (size_t i = 0; i < floor.size(); ++i) {
            // With a radius of 2 cells, the floor cell at the edge has distance 0 and the next one
            // 1; both are closed, and the third, at 2, is the first open one. A radius of 0 leaves
            // all usable cells open.
            open[i] = usable[i] && distance[i] >= radiusCells;
        }
        pending = false;
    }

    // --- Queries ---
    bool Nearest(const Vector3& p, Vector3& on, float reach) const {
        // `on` is written just when a cell is found; on false the caller's value is as it was
        // before.
        if (!hasMesh) {
            return false;
        }
        const int cx = CellX(p.x), cz = CellZ(p.z);
        // The window in cells around the point, rounded up so that a cell partly within reach is
        // looked at; the exact test follows below.
        const int r = static_cast<int>(std::ceil(reach / cell));
        // At least 4 up or down, however small the reach, so that a point well above or below its
        // floor still finds it.
        const float vertical = std::max(reach, 4.0f);
        float best = std::numeric_limits<float>::max();
        bool found = false;
        for (int z = cz - r; z <= cz + r; ++z) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if (!Open(x, z)) {
                    continue;
                }
                const float fy = floor[Index(x, z)];
                if (std::abs(fy - p.y) > vertical) {
                    continue;
                }
                // The nearest point of the cell, at its floor.
                const float x0 = origin.x + static_cast<float>(x) * cell;
                const float z0 = origin.z + static_cast<float>(z) * cell;
                const Vector3 q(std::clamp(p.x, x0, x0 + cell), fy, std::clamp(p.z, z0, z0 + cell));
                const float dx = q.x - p.x, dz = q.z - p.z;
                // Measured from the point itself. CellX() and CellZ() hold a far point to the
                // grid's rim, so cells in the window may be much further away than the window
                // suggests.
                if (std::abs(dx) > reach || std::abs(dz) > reach) {
                    continue;
                }
                // The distance counts height too, so a level cell a step aside can win over the
                // cell right below the point.
                const float d = glm::length(q - p);
                if (d < best) {
                    best = d;
                    on = q;
                    found = true;
                }
            }
        }
        return found;
    }

    // Whether a walker goes straight from a to b, cell by cell.
    bool Clear(const Vector3& a, const Vector3& b) const {
        const float length = glm::length(Vector2(b.x - a.x, b.z - a.z));
        // Samples lie at most half a cell apart, so that the line does not jump over a cell. At
        // least one step, even when a and b are the same place.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / (cell * 0.5f))));
        int px = CellX(a.x), pz = CellZ(a.z);
        for (int s = 1; s <= steps; ++s) {
            const Vector3 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
            const int x = CellX(p.x), z = CellZ(p.z);
            if (x == px && z == pz) {
                continue;
            }
            // A diagonal crossing also needs both cells beside it, or the line would cut across
            // the corner of a hole or an obstacle. Path() and MoveAlong() keep the same rule, so
            // what one allows the others can walk.
            if (!Step(px, pz, x, z) ||
                (x != px && z != pz && (!Step(px, pz, x, pz) || !Step(px, pz, px, z)))) {
                return false;
            }
            px = x;
            pz = z;
        }
        return true;
    }

    // An A* search over the eight neighbours, then a pass that drops the corners not needed. On
    // success `corners` starts at `a` and ends at `b`, both at floor height, with two entries at
    // least; on failure it is empty.
    bool Path(const Vector3& a, const Vector3& b, std::vector<Vector3>& corners) const {
        corners.clear();
        const int start = Index(CellX(a.x), CellZ(a.z));
        const int goal = Index(CellX(b.x), CellZ(b.z));
        // Tested before the cell numbers above are used, since they mean nothing for a cell
        // outside.
        if (!Open(CellX(a.x), CellZ(a.z)) || !Open(CellX(b.x), CellZ(b.z))) {
            return false;
        }
        cost.assign(floor.size(), std::numeric_limits<float>::max());
        from.assign(floor.size(), -1);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
        const int gx = goal % width, gz = goal / width;
        auto guess = [&](int i) {
            const float dx = static_cast<float>(std::abs(i % width - gx));
            const float dz = static_cast<float>(std::abs(i / width - gz));
            // The length of the way on an empty grid, in cells: 3 by 5 cells gives 5 + 0.414 * 3 =
            // 6.24, that is three diagonals and two straight steps. It does not exceed the real
            // cost, and so the search may stop when the goal comes off the queue.
            return std::max(dx, dz) + 0.41421356f * std::min(dx, dz);
        };
        cost[start] = 0.0f;
        frontier.push({guess(start), start});
        while (!frontier.empty()) {
            const auto [estimate, i] = frontier.top();
            frontier.pop();
            if (i == goal) {
                break;
            }
            // The queue cannot lower an entry it holds, so a better way is pushed as a second one.
            // Taking the guess off the estimate gives the cost at the time of pushing; the
            // tolerance allows for rounding.
            if (estimate - guess(i) > cost[i] + 1e-4f) {
                continue;  // an older, longer way here
            }
            const int x = i % width, z = i / width;
            for (int dz = -1; dz <= 1; ++dz) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dz == 0) || !Step(x, z, x + dx, z + dz) ||
                        (dx && dz && (!Step(x, z, x + dx, z) || !Step(x, z, x, z + dz)))) {
                        continue;
                    }
                    const int n = Index(x + dx, z + dz);
                    const float through = cost[i] + ((dx && dz) ? 1.41421356f : 1.0f);
                    if (through < cost[n]) {
                        cost[n] = through;
                        from[n] = i;
                        frontier.push({through + guess(n), n});
                    }
                }
            }
        }
        // The start has no predecessor either, so a goal in the same cell is told apart from one
        // that was not reached.
        if (from[goal] < 0 && goal != start) {
            return false;
        }
        std::vector<Vector3> cells;
        // Walks back from the goal and leaves the start cell out: the way begins at the exact
        // point `a` instead of its cell's centre.
        for (int i = goal; i != start; i = from[i]) {
            cells.push_back(Center(i % width, i / width));
        }
        std::reverse(cells.begin(), cells.end());
        Vector3 end = b;
        end.y = floor[goal];
        if (!cells.empty()) {
            // The last centre gives way to the point asked for, so that the walker does not stop
            // up to half a cell beside it.
            cells.back() = end;
        }
        // Pulled straight: from each corner to the farthest cell in sight.
        Vector3 here = a;
        here.y = floor[start];
        corners.push_back(here);
        size_t k = 0;
        while (k < cells.size()) {
            // The next cell in the chain is the fallback, so that each round moves on even if no
            // cell is in sight.
            size_t far = k;
            // Tried from the far end, so the first one in sight is the farthest. The index is
            // compared before it is lowered, which lets the unsigned count end at k without
            // wrapping round.
            for (size_t j = cells.size(); j-- > k;) {
                if (Clear(here, cells[j])) {
                    far = j;
                    break;
                }
            }
            here = cells[far];
            corners.push_back(here);
            k = far + 1;
        }
        // Start and goal share a cell. The second corner is still needed, because walkers head for
        // corner 1.
        if (corners.size() == 1) {
            corners.push_back(end);
        }
        return true;
    }

    // From `p` by `d` along the surface: it slides along what it meets and
    // never leaves the walkable cells; the height follows the floor.
    Vector3 MoveAlong(const Vector3& p, const Vector3& d) const {
        const float length = glm::length(Vector2(d.x, d.z));
        // A quarter of a cell at a time, so that a fast walker cannot pass over a closed cell or a
        // high step between two tests.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / (cell * 0.25f))));
        const Vector3 step(d.x / static_cast<float>(steps), 0.0f, d.z / static_cast<float>(steps));
        Vector3 at = p;
        int x = CellX(at.x), z = CellZ(at.z);
        // From a cell that is closed, for example one an obstacle has just carved, it does not
        // move at all.
        if (!Open(x, z)) {
            return p;
        }
        for (int s = 0; s < steps; ++s) {
            bool moved = false;
            // The whole step first, then its x part, then its z part. That is the sliding: walking
            // diagonally into a wall along x, a walker keeps the x part.
            for (const Vector3 tryStep : {step, Vector3(step.x, 0, 0), Vector3(0, 0, step.z)}) {
                // A part of zero length would count as moved and hide that the walker is stuck.
                if (tryStep.x == 0.0f && tryStep.z == 0.0f) {
                    continue;
                }
                const Vector3 next = at + tryStep;
                const int nx = CellX(next.x), nz = CellZ(next.z);
                if ((nx == x && nz == z) ||
                    (Step(x, z, nx, nz) &&
                     (nx == x || nz == z || (Step(x, z, nx, z) && Step(x, z, x, nz))))) {
                    at = next;
                    x = nx;
                    z = nz;
                    moved = true;
                    break;
                }
            }
            // The remaining steps are the same from the same place, so they would fail as well.
            if (!moved) {
                break;
            }
        }
        // Set once at the end: the height in `d` plays no part.
        at.y = floor[Index(x, z)];
        return at;
    }

    // --- Agents ---
    void AddAgent(NavMeshAgent* a) {
        // Calling it again for an agent already placed does nothing, so both Build() and OnStart()
        // may call it, whichever comes first.
        if (!hasMesh || a->_index >= 0) {
            return;
        }
        Vector3 on;
        if (!Nearest(a->GetTransform()->Position(), on, 2.0f)) {
            Log::Warning("The agent is not on the navigation mesh", a);
            return;
        }
        size_t slot = 0;
        // Free slots are taken before the list grows, so the list stays as long as the most
        // walkers there were at once.
        while (slot < walkers.size() && walkers[slot].used) {
            ++slot;
        }
        if (slot == walkers.size()) {
            if (static_cast<int>(slot) >= room) {
                // The flag also keeps the log to one message while the agent goes on waiting;
                // RemoveAgent() looks for it when a place comes free.
                if (!a->_waitsForRoom) {
                    Detail::LogNoRoom(*a, room);
                }
                a->_waitsForRoom = true;
                return;
            }
            walkers.emplace_back();
        }
        a->_waitsForRoom = false;
        // A used slot still holds the last walker's path and velocity, which must not pass to the
        // new one.
        walkers[slot] = Walker{};
        walkers[slot].used = true;
        walkers[slot].position = on;
        a->_index = static_cast<int>(slot);
        // The agent is put onto the surface at once, so its transform and its walker agree from
        // the start.
        a->GetTransform()->SetPosition(on);
    }

    // The caller takes the agent off `agents` first, and its own waiting flag is cleared here, so
    // the freed place cannot go back to it.
    void RemoveAgent(NavMeshAgent* a) {
        a->_waitsForRoom = false;
        if (a->_index < 0 || static_cast<size_t>(a->_index) >= walkers.size()) {
            a->_index = -1;
            return;
        }
        walkers[static_cast<size_t>(a->_index)].used = false;
        a->_index = -1;
        // The place it leaves goes to the first walker that found none.
        for (NavMeshAgent* waiting : agents) {
            if (waiting->_waitsForRoom) {
                AddAgent(waiting);
                break;
            }
        }
    }

    // Finds the velocity the agent wants, brings the present one towards it, and moves along the
    // surface by the result.
    void Steer(NavMeshAgent& a, Walker& w, float dt) {
        Vector3 desired(0.0f);
        if (a.stopped) {
            // The wanted velocity stays zero, so the walker brakes by its acceleration and does
            // not halt dead. The path is dropped here; Navigation::Step() asks for a new one when
            // the agent goes on.
            w.corners.clear();
        } else if (w.byVelocity) {
            desired = w.requested;
        } else {
            // Passes over all corners already reached, not just one, since several may lie close
            // together.
            while (w.next < w.corners.size()) {
                const Vector3 to = w.corners[w.next] - w.position;
                if (glm::length(Vector2(to.x, to.z)) > kArrived) {
                    break;
                }
                ++w.next;
            }
            if (w.next < w.corners.size()) {
                const Vector3 to = w.corners[w.next] - w.position;
                const Vector2 flat(to.x, to.z);
                const float left = glm::length(flat);
                // Slowing down for the last corner, as a walker arriving does.
                float speed = a.speed;
                if (w.next + 1 == w.corners.size()) {
                    // Over the last two radii the speed falls with the distance: with a radius of
                    // 0.5 and 0.25 left, it is a quarter. The lower bound of 0.01 keeps a radius
                    // of zero from dividing by zero.
                    speed *= std::min(1.0f, left / std::max(a.radius * 2.0f, 0.01f));
                }
                // `left` is above kArrived here, since the loop stopped at this corner for that
                // reason, so the division holds.
                desired = Vector3(flat.x / left, 0.0f, flat.y / left) * speed;
            }
        }
        const Vector3 change = desired - w.velocity;
        const float most = a.acceleration * dt;
        const float size = glm::length(change);
        // The change is cut to what the acceleration allows, direction kept: an acceleration of 8
        // over 0.02 s changes the velocity by at most 0.16.
        w.velocity += size > most ? change * (most / size) : change;
        const Vector3 before = w.position;
        w.position = MoveAlong(w.position, w.velocity * dt);
        if (dt > 0.0f) {
            // What it really did along the surface, horizontally.
            const Vector3 done = (w.position - before) / dt;
            // Taking the real movement back means that a walker pushing at a wall does not store
            // up speed, and Velocity() tells what can be seen.
            w.velocity = Vector3(done.x, 0.0f, done.z);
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
    return _impl->hasMesh;
}

bool Navigation::ObstaclesPending() const {
    return _impl->pending;
}

int Navigation::CrowdRoom() const {
    return _impl->room;
}

bool Navigation::NearestPoint(const Vector3& point, Vector3& onMesh, float reach) const {
    return _impl->Nearest(point, onMesh, reach);
}

bool Navigation::FindPath(const Vector3& from, const Vector3& to,
                          std::vector<Vector3>& corners) const {
    // Cleared here too, because a search for either end that fails returns before Path() gets to
    // it.
    corners.clear();
    Vector3 a, b;
    if (!_impl->Nearest(from, a, 2.0f) || !_impl->Nearest(to, b, 2.0f)) {
        return false;
    }
    return _impl->Path(a, b, corners);
}

// One frame of navigation. Carving comes first, so that agents steer over the cells as they are
// now; it also happens in a frame without time, while no agent moves then.
void Navigation::Step(float deltaTime) {
    Impl& d = *_impl;
    if (!d.hasMesh) {
        return;
    }
    if (d.pending) {
        d.Carve();
        // Walkers whose way an obstacle now blocks look for another.
        for (NavMeshAgent* a : d.agents) {
            if (a->_index >= 0 && a->_hasDestination && !a->stopped) {
                // The stored destination is given again, which finds the nearest open point to it
                // anew in case its cell was carved.
                a->SetDestination(a->_destination);
            }
        }
    }
    if (deltaTime <= 0.0f) {
        return;
    }
    for (NavMeshAgent* a : d.agents) {
        if (a->_index < 0) {
            continue;
        }
        Walker& w = d.walkers[static_cast<size_t>(a->_index)];
        // `stopped` is a plain field that anyone sets, so a change is noticed by comparing it with
        // the value applied last. Going on needs a new path, since Steer() dropped the old one.
        if (a->stopped != a->_stoppedApplied) {
            a->_stoppedApplied = a->stopped;
            if (!a->stopped && a->_hasDestination) {
                a->SetDestination(a->_destination);
            }
        }
        d.Steer(*a, w, deltaTime);
        Transform* t = a->GetTransform();
        t->SetPosition(w.position);
        // Below this speed the direction is mostly noise and the agent would twitch, so it keeps
        // the way it faces.
        if (a->turns && glm::length(Vector2(w.velocity.x, w.velocity.z)) > 0.05f) {
            // x before z, so that yaw 0 looks along +z: a velocity of (1, 0, 0) gives 90 degrees.
            const float yaw = glm::degrees(std::atan2(w.velocity.x, w.velocity.z));
            t->SetRotation(QuaternionFromEuler(Vector3(0, yaw, 0)));
        }
    }
}

// --- The surface ---------------------------------------------------------------

// The grid reads no tiles: a bake's layers are the tile cache's.
std::string Detail::LayerProblem(const NavigationSurface&, const Detail::TileGrid&,
                                 const NavigationBake&, const std::vector<unsigned char>&,
                                 Detail::LayerPlace&) {
    return {};
}

std::string Detail::FinishedTileProblem(const NavigationSurface&, const Detail::LayerPlace&,
                                        const std::vector<unsigned char>&) {
    return {};
}

bool NavigationSurface::Bake(NavigationBake& /*into*/,
                             const std::vector<const SceneObject*>& /*roots*/) const {
    Log::Error("This build walks a grid and cannot bake navigation tiles: bake on the desktop",
               this);
    return false;
}

bool NavigationSurface::Build() {
    Navigation* nav = Navigation::Current();
    if (!nav) {
        Log::Error("No navigation is running: the surface is not built", this);
        return false;
    }
    // Asked before anything is released, so that a surface with unfit settings leaves the grid in
    // use as it is. From Release() on, a failure ends with no mesh.
    if (!Detail::SettingsFit(*this)) {
        return false;
    }
    Navigation::Impl& d = *nav->_impl;
    d.Release();
    _fromBake = false;  // the bake's tiles are Detour's; the grid is made here
    const Detail::Geometry geometry = Detail::GatherOf(*this);
    if (geometry.tris.empty()) {
        Log::Warning("No walkable geometry under the navigation surface", this);
        return false;
    }
    if (!d.Rasterise(*this, geometry)) {
        d.Release();
        return false;
    }
    d.MarkCarving();
    d.Carve();
    // Set after carving, once `open` is filled, and before the agents are added, since AddAgent()
    // and Nearest() refuse to work without it.
    d.hasMesh = true;
    const int present = static_cast<int>(d.agents.size());
    // Also needed before the agents are added: with the 0 that Release() left, each of them would
    // be told there is no room.
    d.room = CrowdRoom(present);
    Detail::LogShortRoom(*this, std::max(_expectedWalkers, present), d.room);
    // Places the agents that were active before the surface was built, in the order they were
    // activated; if room runs short, the later ones wait.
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
    // While the obstacle is not running, just the field changes; OnActivate() takes it over from
    // there.
    if (Navigation* nav = Navigation::Current(); nav && IsRunning()) {
        _ref = on ? 1u : 0u;
        // Marked and not carved here, so that many changes in one frame cost a single sweep in the
        // next Step().
        nav->_impl->pending = nav->_impl->hasMesh;
    }
}

void NavigationObstacle::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
        nav->_impl->obstacles.push_back(this);
        _ref = carving ? 1u : 0u;
        nav->_impl->pending = nav->_impl->hasMesh && carving;
    }
}

void NavigationObstacle::OnDeactivate() {
    if (Navigation* nav = Navigation::Current()) {
        auto& list = nav->_impl->obstacles;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // An obstacle that had carved must give its cells back. The old value is kept in the
        // condition, so that one which had not carved does not wipe out a request already waiting.
        nav->_impl->pending = nav->_impl->hasMesh && (_ref != 0 || nav->_impl->pending);
    }
    // Cleared last, as the line above still reads it.
    _ref = 0;
}

// --- Agents --------------------------------------------------------------------

void NavMeshAgent::OnActivate() {
    if (Navigation* nav = Navigation::Current()) {
        // Just listed here; the walker comes from OnStart() or from a Build() that runs before it.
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
        // Off the list before RemoveAgent(), which looks through it for the next agent to place.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        nav->_impl->RemoveAgent(this);
    }
}

// True means that a point on the grid was found near the target, not that a way leads there. False
// leaves the earlier destination and path in force.
bool NavMeshAgent::SetDestination(const Vector3& target) {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return false;
    }
    Navigation::Impl& d = *nav->_impl;
    Vector3 on;
    if (!d.Nearest(target, on, 2.0f)) {
        return false;
    }
    _destination = on;
    _hasDestination = true;
    Walker& w = d.walkers[static_cast<size_t>(_index)];
    w.byVelocity = false;
    // A stopped agent just remembers the destination; the way is searched for when it goes on,
    // from where it stands then.
    if (!stopped) {
        // No way all the way there: as far as it gets towards it, straight.
        if (!d.Path(w.position, on, w.corners)) {
            // MoveAlong() holds the walker to open cells, so on this straight line it slides along
            // or stops at what is in between.
            w.corners = {w.position, on};
        }
        w.next = 1;
    }
    return true;
}

float NavMeshAgent::DistanceLeft() const {
    if (!_hasDestination) {
        return 0.0f;
    }
    // In a straight line and with height, not along the path: round a wall the way still to go can
    // be much longer.
    return glm::length(_destination - GetTransform()->Position());
}

Vector3 NavMeshAgent::Velocity() const {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return Vector3(0.0f);
    }
    return nav->_impl->walkers[static_cast<size_t>(_index)].velocity;
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    if (Navigation* nav = Navigation::Current(); nav && _index >= 0) {
        Walker& w = nav->_impl->walkers[static_cast<size_t>(_index)];
        // Holds until the next SetDestination() that succeeds. The velocity is approached by the
        // agent's acceleration, and `stopped` goes before it.
        w.byVelocity = true;
        w.requested = velocity;
        w.corners.clear();
    }
}

void NavMeshAgent::Move(const Vector3& displacement) {
    Navigation* nav = Navigation::Current();
    if (!nav || _index < 0) {
        return;
    }
    Navigation::Impl& d = *nav->_impl;
    Walker& w = d.walkers[static_cast<size_t>(_index)];
    // Takes effect at once, outside the frame's step and without the acceleration limit. The path
    // stays, so the next step heads for the same corner from the new place.
    w.position = d.MoveAlong(w.position, displacement);
    // Walker and transform move together; the next Step() writes the transform from the walker's
    // position again.
    GetTransform()->SetPosition(w.position);
}

}  // namespace Engine
