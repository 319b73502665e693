// The parts of navigation that do not depend on how the mesh is made: the
// geometry and its hash, the tiles it makes, the bake's file text and how
// it reads, and the surface's settings.
#include "engine/navigation/NavigationCommon.h"

#include <algorithm>
#include <array>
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

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// FNV-1a, from `h` on.
uint64_t Mixed(uint64_t h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}
constexpr uint64_t kFnvStart = 1469598103934665603ull;
}  // namespace

namespace Detail {

namespace {

// Raises the bake format's number when the tiles would come out otherwise
// (or the file holds other fields): every bake made before is then stale.
constexpr uint64_t kBakeFormat = 2;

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
    uint64_t h = kFnvStart;
    auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
            h = Mixed(h, &byte, 1);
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

bool SettingsFit(const NavigationSurface& s) {
    bool fit = true;
    s.ForEachSettingProblem([&](const char* field, const std::string& message) {
        Log::Error(fmt::format("The navigation surface is not built: {}: {}", field, message), &s);
        fit = false;
    });
    return fit;
}

TileGrid GridOf(const NavigationSurface& s, const Geometry& g) {
    TileGrid grid;
    if (g.verts.size() < 3) {
        return grid;
    }
    Vector3 lo(g.verts[0], g.verts[1], g.verts[2]), hi = lo;
    for (size_t i = 3; i + 2 < g.verts.size(); i += 3) {
        const Vector3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    grid.origin = lo;
    // Counted where nothing overflows first, then as Recast counts them.
    grid.cellsX = std::ceil((double(hi.x) - lo.x) / s.cellSize);
    grid.cellsZ = std::ceil((double(hi.z) - lo.z) / s.cellSize);
    if (grid.cellsX <= kMaxGridCells && grid.cellsZ <= kMaxGridCells) {
        const int width = static_cast<int>((hi.x - lo.x) / s.cellSize + 0.5f);
        const int depth = static_cast<int>((hi.z - lo.z) / s.cellSize + 0.5f);
        grid.tilesX = (width + s.tileSize - 1) / s.tileSize;
        grid.tilesY = (depth + s.tileSize - 1) / s.tileSize;
    }
    return grid;
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) {
            t[static_cast<unsigned char>(kBase64[i])] = static_cast<int8_t>(i);
        }
        return t;
    }();
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char ch = text[i + k];
            if (ch == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                n <<= 6;
                continue;
            }
            const int8_t v = table[static_cast<unsigned char>(ch)];
            if (v < 0 || pad > 0) {
                return false;
            }
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        bytes.push_back(static_cast<unsigned char>(n >> 16));
        if (pad < 2) {
            bytes.push_back(static_cast<unsigned char>(n >> 8));
        }
        if (pad < 1) {
            bytes.push_back(static_cast<unsigned char>(n));
        }
    }
    return true;
}

void ReadBake(const NavigationSurface& s, const TileGrid& grid, const NavigationBake& bake,
              std::vector<std::vector<unsigned char>>& layers, const BakeReport& report) {
    layers.clear();
    // The numbers first: the layers are read against them.
    bool fits = true;
    auto count = [&](const char* field, int value, int expected, const char* axis) {
        if (value != expected) {
            report(field, fmt::format("{} is not the {} tiles the walkable geometry spans along {}",
                                      value, expected, axis));
            fits = false;
        }
    };
    count("tilesX", bake.tilesX, grid.tilesX, "x");
    count("tilesY", bake.tilesY, grid.tilesY, "z");
    for (int axis = 0; axis < 3; ++axis) {
        // The geometry's corner moves by less than the millimetres its hash counts.
        const float slack = (axis == 1 ? s.cellHeight : s.cellSize) * 0.5f;
        if (!(std::abs(bake.origin[axis] - grid.origin[axis]) <= slack)) {
            report(
                "origin",
                fmt::format("[{}, {}, {}] is not where the walkable geometry starts, [{}, {}, {}]",
                            Number(bake.origin.x), Number(bake.origin.y), Number(bake.origin.z),
                            Number(grid.origin.x), Number(grid.origin.y), Number(grid.origin.z)));
            fits = false;
            break;
        }
    }
    const size_t room = size_t(grid.tilesX) * size_t(grid.tilesY) * kLayersPerTile;
    if (fits && bake.tiles.size() > room) {
        report("tiles", fmt::format("{} tile layers are more than {} by {} tiles hold ({})",
                                    bake.tiles.size(), grid.tilesX, grid.tilesY, room));
        fits = false;
    }
    if (!fits) {
        return;
    }
    layers.resize(bake.tiles.size());
    std::vector<LayerPlace> places(bake.tiles.size());
    bool each = true;
    for (size_t i = 0; i < bake.tiles.size(); ++i) {
        const std::string field = fmt::format("tiles[{}]", i);
        if (!FromBase64(bake.tiles[i], layers[i])) {
            report(field, "the text is not base64");
            each = false;
            continue;
        }
        const std::string problem = LayerProblem(s, grid, bake, layers[i], places[i]);
        if (!problem.empty()) {
            report(field, problem);
            places[i] = LayerPlace{};
            each = false;
            continue;
        }
        for (size_t j = 0; j < i; ++j) {
            const LayerPlace &a = places[i], &b = places[j];
            if (a.tx >= 0 && a.tx == b.tx && a.ty == b.ty && a.layer == b.layer) {
                report(field, fmt::format("tile {}, {}, layer {} is tiles[{}] already", a.tx, a.ty,
                                          a.layer, j));
                each = false;
                break;
            }
        }
    }
    // Each layer reads, yet one may be missing, another's or changed.
    if (each && bake.tilesHash != bake.TilesHash()) {
        report("tiles", fmt::format("the {} tile layers are not those baked (one missing, added or "
                                    "changed since): their hash is {}, not the tilesHash \"{}\"",
                                    bake.tiles.size(), bake.TilesHash(), bake.tilesHash));
    }
}

std::string Listed(const std::vector<std::string>& problems) {
    constexpr size_t kShown = 3;
    std::string text;
    for (size_t i = 0; i < problems.size() && i < kShown; ++i) {
        text += i ? "; " : "";
        text += problems[i];
    }
    if (problems.size() > kShown) {
        text += fmt::format("; and {} more", problems.size() - kShown);
    }
    return text;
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

void NavigationSurface::ForEachBakeProblem(const Detail::BakeReport& report) const {
    if (!bake) {
        return;
    }
    const Detail::Geometry geometry = Detail::GatherOf(*this);
    if (bake->geometryHash != Detail::HashOf(*this, geometry)) {
        return;
    }
    std::vector<std::vector<unsigned char>> layers;
    Detail::ReadBake(*this, Detail::GridOf(*this, geometry), *bake, layers, report);
}

std::string NavigationBake::TilesHash() const {
    uint64_t h = kFnvStart;
    for (const auto& tile : tiles) {
        const uint64_t size = tile.size();
        h = Mixed(Mixed(h, &size, sizeof size), tile.data(), tile.size());
    }
    return fmt::format("{:016x}", h);
}

std::string NavigationBake::FileText(const std::string& guid) const {
    std::string text = fmt::format(
        "{{\n  \"type\": \"NavigationBake\",\n  \"guid\": \"{}\",\n  \"fields\": {{\n"
        "    \"geometryHash\": \"{}\",\n    \"tilesHash\": \"{}\",\n"
        "    \"origin\": [{}, {}, {}],\n"
        "    \"tilesX\": {},\n    \"tilesY\": {},\n    \"tiles\": [",
        guid, geometryHash, tilesHash, origin.x, origin.y, origin.z, tilesX, tilesY);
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
