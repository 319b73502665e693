// The parts of navigation that do not depend on how the mesh is made: the
// geometry and its hash, the bake's file text and the surface's settings.
#include "engine/navigation/NavigationCommon.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/assets/FieldLoader.h"
#include "engine/core/Log.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"

namespace Engine {

namespace {
constexpr float kMinCell = 0.01f, kMaxCell = 10.0f;
constexpr int kMinTile = 8, kMaxTile = 255;  // a tile's layer counts its cells in a byte
constexpr float kMaxRadiusCells = 64.0f;     // erosion counts twice the radius in a byte
constexpr float kMaxHeightCells = 250.0f;    // heights in a layer are bytes
constexpr int kMaxAgents = 65535;            // far more than any island walks

std::string Number(float value) {
    return fmt::format("{}", value);
}
}  // namespace

namespace Detail {

namespace {

// Raises the bake format's number when the tiles would come out otherwise.
constexpr uint64_t kBakeFormat = 1;

void GatherUnder(const SceneObject* node, bool marked, bool anyMarked, Geometry& geometry) {
    // An object's own flag, not its state in a live scene: a scene's
    // prototypes gather what its live copy does.
    if (!node->IsActive()) {
        return;
    }
    marked = marked || node->GetComponent<NavigationGeometry>() != nullptr;
    // The obstacles' own meshes carve instead.
    if ((marked || !anyMarked) && !node->GetComponent<NavigationObstacle>()) {
        for (const auto& c : node->Components()) {
            const auto* r = dynamic_cast<const MeshVisual*>(c.get());
            if (!r || c->IsDestroyed()) {
                continue;
            }
            const Mesh* mesh = r->GetMesh();
            const Matrix4& m = r->GetTransform()->WorldMatrix();
            const int base = static_cast<int>(geometry.verts.size() / 3);
            for (const auto& v : mesh->vertices) {
                const Vector3 w(m * Vector4(v.position, 1.0f));
                geometry.verts.insert(geometry.verts.end(), {w.x, w.y, w.z});
            }
            for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                // Recast wants counter-clockwise seen from above: the other way round.
                geometry.tris.insert(geometry.tris.end(),
                                     {base + static_cast<int>(mesh->indices[i]),
                                      base + static_cast<int>(mesh->indices[i + 2]),
                                      base + static_cast<int>(mesh->indices[i + 1])});
            }
        }
    }
    for (const auto& child : node->Children()) {
        GatherUnder(child.get(), marked, anyMarked, geometry);
    }
}

}  // namespace

Geometry GatherOf(const NavigationSurface& s) {
    Geometry geometry;
    const bool anyMarked = !s.Owner()->FindAllInTree<NavigationGeometry>(true).empty();
    GatherUnder(s.Owner(), false, anyMarked, geometry);
    return geometry;
}

std::string HashOf(const NavigationSurface& s, const Geometry& g) {
    // FNV-1a over the geometry to the millimetre (so that the last bit of
    // a float does not count) and over every setting the tiles depend on.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h = (h ^ static_cast<uint64_t>((v >> (8 * i)) & 0xff)) * 1099511628211ull;
        }
    };
    auto mm = [](float v) { return static_cast<int64_t>(std::llround(double(v) * 1000.0)); };
    mix(static_cast<int64_t>(kBakeFormat));
    for (float v :
         {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.maxSlope, s.cellSize, s.cellHeight}) {
        mix(mm(v));
    }
    mix(s.tileSize);
    mix(static_cast<int64_t>(g.verts.size()));
    for (float v : g.verts) {
        mix(mm(v));
    }
    for (int i : g.tris) {
        mix(i);
    }
    return fmt::format("{:016x}", h);
}

bool CarvedBox(const NavigationObstacle& o, Vector3& lo, Vector3& hi) {
    const Matrix4 m = o.GetTransform()->WorldMatrix();
    lo = Vector3(1e30f);
    hi = Vector3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = o.center + Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                  (i & 4) ? 0.5f : -0.5f) *
                                              o.size;
        const Vector3 w(m * Vector4(corner, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // A NaN falls out of min and max unseen: the size is looked at too.
        if (!std::isfinite(o.size[axis]) || !std::isfinite(o.center[axis]) ||
            !std::isfinite(lo[axis]) || !std::isfinite(hi[axis])) {
            Log::Warning("The obstacle carves nothing: its box is not a finite size", &o);
            return false;
        }
    }
    return true;
}

void LogNoRoom(const NavMeshAgent& agent, int room) {
    Log::Warning(fmt::format("No room in the navigation crowd for this walker: all {} places are "
                             "taken (the surface's maxAgents bounds them); it stands still until "
                             "a walker leaves",
                             room),
                 &agent);
}

void LogShortRoom(const NavigationSurface& surface, int expected, int room) {
    if (expected > room) {
        Log::Warning(fmt::format("The scene expects {} walkers but the navigation surface's "
                                 "maxAgents is {}: {} of them will find no room and stand still",
                                 expected, room, expected - room),
                     &surface);
    }
}

}  // namespace Detail

std::string NavigationSurface::GeometryHash() const {
    return Detail::HashOf(*this, Detail::GatherOf(*this));
}

std::string NavigationBake::FileText(const std::string& guid) const {
    std::string text = fmt::format(
        "{{\n  \"type\": \"NavigationBake\",\n  \"guid\": \"{}\",\n  \"fields\": {{\n"
        "    \"geometryHash\": \"{}\",\n    \"origin\": [{}, {}, {}],\n"
        "    \"tilesX\": {},\n    \"tilesY\": {},\n    \"tiles\": [",
        guid, geometryHash, origin.x, origin.y, origin.z, tilesX, tilesY);
    for (size_t i = 0; i < tiles.size(); ++i) {
        text += i ? ",\n      \"" : "\n      \"";
        text += tiles[i];
        text += '"';
    }
    text += tiles.empty() ? "]\n  }\n}\n" : "\n    ]\n  }\n}\n";
    return text;
}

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
    // An obstacle's reference numbers it in 16 bits.
    if (maxObstacles < 1 || maxObstacles > 65535) {
        report("maxObstacles", fmt::format("{} is outside 1 to 65535", maxObstacles));
    }
    if (maxAgents < 1 || maxAgents > kMaxAgents) {
        report("maxAgents", fmt::format("{} is outside 1 to {}", maxAgents, kMaxAgents));
    }
}

int NavigationSurface::CrowdRoom(int present) const {
    if (_expectedWalkers < 0) {
        return maxAgents;
    }
    return std::clamp(std::max(_expectedWalkers, present), 1, maxAgents);
}

void NavigationSurface::CheckFields(FieldCheck& check) const {
    ForEachSettingProblem(
        [&](const char* field, const std::string& message) { check.Problem(field, message); });
}

}  // namespace Engine
