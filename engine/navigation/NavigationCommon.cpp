// The parts of navigation that do not depend on how the mesh is made: the
// geometry and its hash, the tiles it makes, the bake's file text and how
// it reads, and the surface's settings.
#include "engine/navigation/NavigationCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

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
// Both cellSize and cellHeight must lie in this range, and kMinCell is the least agentHeight too.
// ForEachSettingProblem is where these bounds are applied.
constexpr float kMinCell = 0.01f, kMaxCell = 10.0f;
constexpr int kMinTile = 8, kMaxTile = 255;  // a tile's layer counts its cells in a byte
constexpr float kMaxRadiusCells = 64.0f;     // erosion counts twice the radius in a byte
constexpr float kMaxHeightCells = 250.0f;    // heights in a layer are bytes
constexpr int kMaxAgents = 65535;            // far more than any island walks

// The shortest text that reads back as the same float, so 0.4f shows as 0.4 and not as
// 0.4000000059604645.
std::string Number(float value) {
    return fmt::format("{}", value);
}

// The place of a character here is its six-bit value: ToBase64 looks up by it and FromBase64
// builds its reverse table from it.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

namespace Detail {

namespace {

// Raises the bake format's number when the tiles would come out otherwise
// (or the file holds other fields): every bake made before is then stale.
constexpr uint64_t kBakeFormat = 3;

// Calls `visit` with each walkable visual under `node`.
template <class F>
void VisitUnder(const SceneObject* node, bool marked, bool anyMarked, F& visit) {
    // An object's own flag, not its state in a live scene: a scene's
    // prototypes gather what its live copy does.
    if (!node->IsActive()) {
        // Returning here leaves out everything below as well, whatever the flags of the children
        // say.
        return;
    }
    // The mark is handed down: once an object has it, everything deeper counts as marked.
    marked = marked || node->GetComponent<NavigationGeometry>() != nullptr;
    // The obstacles' own meshes carve instead.
    if ((marked || !anyMarked) && !node->GetComponent<NavigationObstacle>()) {
        // Only this object's own visuals hang on the test above. The children are walked either
        // way, since a mark may sit further down.
        for (const auto& c : node->Components()) {
            const auto* r = dynamic_cast<const MeshVisual*>(c.get());
            if (r && !c->IsDestroyed()) {
                visit(*r);
            }
        }
    }
    for (const auto& child : node->Children()) {
        VisitUnder(child.get(), marked, anyMarked, visit);
    }
}

// Looks for marks in the whole tree before the walk starts, as one mark anywhere changes what the
// unmarked objects above and beside it give. The gathering and the hash both come through here, so
// they see the same visuals in the same order.
template <class F>
void VisitWalkable(const NavigationSurface& s, F&& visit) {
    const bool anyMarked = !s.Owner()->FindAllInTree<NavigationGeometry>(true).empty();
    VisitUnder(s.Owner(), false, anyMarked, visit);
}

// Collects obstacles parent before child and leaves out those under an inactive object.
void CarvingUnder(const SceneObject* node, std::vector<const NavigationObstacle*>& out) {
    if (!node->IsActive()) {
        return;
    }
    for (const auto& c : node->Components()) {
        const auto* o = dynamic_cast<const NavigationObstacle*>(c.get());
        if (o && !c->IsDestroyed() && o->Enabled() && o->carving) {
            out.push_back(o);
        }
    }
    for (const auto& child : node->Children()) {
        CarvingUnder(child.get(), out);
    }
}

// A word's bits spread over the whole hash.
uint64_t Spread(uint64_t h) {
    // Each step can be undone (a shifted xor, or a product with an odd number), so two different
    // words never come out the same here.
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

}  // namespace

void ForEachWalkableVisual(const NavigationSurface& s,
                           const std::function<void(const MeshVisual&)>& visit) {
    VisitWalkable(s, visit);
}

// Flattens the walkable visuals into one list of world-space corners, three floats each, and one
// of triangles, three indices each.
Geometry GatherOf(const NavigationSurface& s) {
    Geometry geometry;
    VisitWalkable(s, [&](const MeshVisual& r) {
        const Mesh* mesh = r.GetMesh();
        const Matrix4& m = r.GetTransform()->WorldMatrix();
        // Taken before this mesh's vertices go in, since its indices count from its own first
        // vertex. After a first mesh of 4 vertices the list holds 12 floats, so the next mesh's
        // index 0 becomes 4.
        const int base = static_cast<int>(geometry.verts.size() / 3);
        for (const auto& v : mesh->vertices) {
            const Vector3 w(m * Vector4(v.position, 1.0f));
            geometry.verts.insert(geometry.verts.end(), {w.x, w.y, w.z});
        }
        // One or two indices left over at the end make no triangle and are passed over.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            // Recast wants counter-clockwise seen from above: the other way round.
            geometry.tris.insert(geometry.tris.end(),
                                 {base + static_cast<int>(mesh->indices[i]),
                                  base + static_cast<int>(mesh->indices[i + 2]),
                                  base + static_cast<int>(mesh->indices[i + 1])});
        }
    });
    return geometry;
}

std::vector<const NavigationObstacle*> CarvingObstaclesOf(
    const NavigationSurface& s, const std::vector<const SceneObject*>& roots) {
    std::vector<const NavigationObstacle*> out;
    if (roots.empty()) {
        const SceneObject* top = s.Owner();
        // Climbs to the topmost parent, because an obstacle may stand beside the surface and not
        // under it.
        while (top->Parent()) {
            top = top->Parent();
        }
        CarvingUnder(top, out);
    }
    for (const SceneObject* root : roots) {
        CarvingUnder(root, out);
    }
    return out;
}

// Hashes `size` bytes onto `h`, so calls can be chained and their order counts. Whole 8-byte words
// go in first, then the 0 to 7 bytes left over together with the length.
uint64_t MixWords(uint64_t h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, as the data may not be aligned for a
        // 64-bit word.
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 32;
    }
    uint64_t tail = size;  // the length too, so that a cut-off run of zeros shows
    for (size_t k = 0; i + k < size; ++k) {
        // Shifted by one byte more than its place, which keeps the lowest byte for the length. The
        // three bytes 61 62 63 (hex) give the tail 63626103.
        tail ^= uint64_t(bytes[i + k]) << (8 * (k + 1));
    }
    return Spread(h ^ tail);
}

// Gives 16 hex digits. The visuals are mixed in the order of the walk, so moving one object before
// another changes the hash even when nothing moved in the world.
std::string HashOf(const NavigationSurface& s) {
    // Each walkable mesh once by its vertices and triangles, and each visual
    // by its mesh and where it stands: to the millimetre and a hundred
    // thousandth of its turn and scale, so that the last bit of a float does
    // not count. The settings the tiles depend on too.
    uint64_t h = kHashStart;
    auto mix = [&h](int64_t v) { h = MixWords(h, &v, sizeof v); };
    // Rounds to the nearest whole step: 0.4f by 1000 is a hair over 400 and gives 400. Floor after
    // adding a half treats negative values the same way, where a plain cast would round towards
    // zero.
    auto scaled = [](float v, double by) {
        return static_cast<int64_t>(std::floor(double(v) * by + 0.5));
    };
    // Goes in first, so a new format number changes the hash of every surface.
    mix(static_cast<int64_t>(kBakeFormat));
    for (float v :
         {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.maxSlope, s.cellSize, s.cellHeight}) {
        mix(scaled(v, 1000.0));
    }
    // A whole number, so it needs no rounding. maxAgents and maxObstacles are not mixed in:
    // changing them leaves a bake up to date.
    mix(s.tileSize);
    // Keeps the hash of a mesh that many visuals share, so its vertices are read once. The pointer
    // serves only to look it up and is never mixed in, as it differs from run to run.
    std::unordered_map<const Mesh*, uint64_t> meshes;
    VisitWalkable(s, [&](const MeshVisual& r) {
        const Mesh* mesh = r.GetMesh();
        auto [it, added] = meshes.try_emplace(mesh, 0);
        if (added) {
            uint64_t m =
                MixWords(kHashStart, mesh->indices.data(), mesh->indices.size() * sizeof(uint32_t));
            for (const auto& v : mesh->vertices) {
                m = MixWords(m, &v.position, sizeof v.position);
            }
            it->second = m;
        }
        // Mixed for each visual, also when the mesh was seen before: two copies of one mesh must
        // not hash as one.
        mix(static_cast<int64_t>(it->second));
        const Matrix4& w = r.GetTransform()->WorldMatrix();
        // Columns 0 to 2 hold turn and scale, column 3 the position: an x of 2.5 goes in as 2500,
        // a turn entry of 0.5 as 50000. The bottom row is left out, being 0, 0, 0, 1 for a matrix
        // that only moves, turns and scales.
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 3; ++row) {
                mix(scaled(w[c][row], c == 3 ? 1000.0 : 100000.0));
            }
        }
    });
    return fmt::format("{:016x}", h);
}

// Goes through all the problems instead of stopping at the first, so that the log names every
// setting to mend at once.
bool SettingsFit(const NavigationSurface& s) {
    bool fit = true;
    s.ForEachSettingProblem([&](const char* field, const std::string& message) {
        Log::Error(fmt::format("The navigation surface is not built: {}: {}", field, message), &s);
        fit = false;
    });
    return fit;
}

// Measures the box around the vertices and how many cells and tiles cover it from above. Without a
// single vertex the grid comes back as it was made.
TileGrid GridOf(const NavigationSurface& s, const Geometry& g) {
    TileGrid grid;
    if (g.verts.size() < 3) {
        return grid;
    }
    // Starting from the first vertex keeps the box exact, with no made-up extreme that could stay
    // in it.
    Vector3 lo(g.verts[0], g.verts[1], g.verts[2]), hi = lo;
    for (size_t i = 3; i + 2 < g.verts.size(); i += 3) {
        const Vector3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The lowest corner on all three axes, height included; ReadBake compares a bake's origin with
    // it.
    grid.origin = lo;
    // Counted where nothing overflows first, then as Recast counts them.
    grid.cellsX = std::ceil((double(hi.x) - lo.x) / s.cellSize);
    grid.cellsZ = std::ceil((double(hi.z) - lo.z) / s.cellSize);
    // Beyond the limit the casts to int below could overflow, so the tile counts stay unset and
    // cellsX and cellsZ tell how large the grid would have been.
    if (grid.cellsX <= kMaxGridCells && grid.cellsZ <= kMaxGridCells) {
        const int width = static_cast<int>((hi.x - lo.x) / s.cellSize + 0.5f);
        const int depth = static_cast<int>((hi.z - lo.z) / s.cellSize + 0.5f);
        // Divides rounding up: 65 cells in tiles of 64 give (65 + 63) / 64 = 2 tiles, and 64 cells
        // give 1.
        grid.tilesX = (width + s.tileSize - 1) / s.tileSize;
        grid.tilesY = (depth + s.tileSize - 1) / s.tileSize;
    }
    return grid;
}

// Turns every 3 bytes into 4 characters, filling up the last group with '='. The single byte 4D
// (hex) becomes TQ==.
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

// On false `bytes` is empty. Empty text is valid and gives no bytes.
bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes) {
    // Built at the first call and kept. The entries are wider than a byte so that -1 can stand
    // beside the values 0 to 63.
    static const auto table = [] {
        std::array<int16_t, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) {
            t[static_cast<unsigned char>(kBase64[i])] = static_cast<int16_t>(i);
        }
        return t;
    }();
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    const size_t n = text.size();
    // The text holds at least 4 characters by now, so looking at the last two stays inside it.
    const size_t pad = text[n - 1] == '=' ? (text[n - 2] == '=' ? 2 : 1) : 0;
    // Room for whole groups, so that the loop can write 3 bytes each time; the padding's bytes are
    // cut off after it.
    bytes.resize(n / 4 * 3);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char* out = bytes.data();
    for (size_t i = 0; i < n; i += 4, out += 3) {
        const bool last = i + 4 == n;
        const int a = table[in[i]], b = table[in[i + 1]];
        // Padding reads as zero bits, but only where the last group may have it. TQ== gives 19,
        // 16, 0, 0, which is 4D 00 00, and the two bytes of padding then go.
        const int c = last && pad == 2 ? 0 : table[in[i + 2]];
        const int d = last && pad >= 1 ? 0 : table[in[i + 3]];
        // A character outside the alphabet (a '=' too, but at the end) is -1.
        if ((a | b | c | d) < 0) {
            bytes.clear();
            return false;
        }
        const uint32_t v =
            (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        out[0] = static_cast<unsigned char>(v >> 16);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v);
    }
    bytes.resize(bytes.size() - pad);
    return true;
}

// For example 5 5 5 5 7 8 becomes 129 5 (a run of four) and 1 7 8 (two bytes as they stand). The
// longest run, 130, gives the token 128 + 130 - 3 = 255, the most a byte holds.
std::vector<unsigned char> Pack(const unsigned char* data, size_t size) {
    // A byte below 128 is that many and one bytes as they stand; one above,
    // a run of three and up of the byte after it.
    constexpr size_t kLongest = 130, kMostPlain = 128;
    std::vector<unsigned char> out;
    out.reserve(size / 8 + 16);
    size_t plain = 0;  // bytes as they stand, not yet written
    // The waiting bytes are the `plain` ones just before `end`. They go out in pieces of at most
    // 128: 300 of them make pieces of 128, 128 and 44 with the tokens 127, 127 and 43.
    auto flush = [&](size_t end) {
        for (size_t start = end - plain; start < end; start += kMostPlain) {
            const size_t n = std::min(kMostPlain, end - start);
            out.push_back(static_cast<unsigned char>(n - 1));
            out.insert(out.end(), data + start, data + start + n);
        }
        plain = 0;
    };
    for (size_t i = 0; i < size;) {
        size_t run = 1;
        while (i + run < size && run < kLongest && data[i + run] == data[i]) {
            ++run;
        }
        // A run of two would take two bytes packed as well, and could split a plain stretch that
        // then needs another token.
        if (run >= 3) {
            // What waits comes before the run in the data, so it must be written first.
            flush(i);
            out.push_back(static_cast<unsigned char>(128 + run - 3));
            out.push_back(data[i]);
            i += run;
        } else {
            plain += run;
            i += run;
        }
    }
    // Plain bytes at the very end have no run after them to write them out.
    flush(size);
    return out;
}

// Undoes Pack and adds to what `out` already holds; `limit` bounds the whole of `out`. On false
// `out` keeps what was read up to the broken token.
bool Unpack(const unsigned char* packed, size_t size, size_t limit,
            std::vector<unsigned char>& out) {
    for (size_t i = 0; i < size;) {
        const unsigned char token = packed[i++];
        if (token < 128) {
            const size_t n = size_t(token) + 1;
            // Tested before copying, so a token that promises too much neither reads past the
            // input nor grows the output past the limit.
            if (i + n > size || out.size() + n > limit) {
                return false;
            }
            out.insert(out.end(), packed + i, packed + i + n);
            i += n;
        } else {
            // Token 128 stands for 3 equal bytes and 255 for 130.
            const size_t n = size_t(token) - 128 + 3;
            if (i >= size || out.size() + n > limit) {
                return false;
            }
            out.insert(out.end(), n, packed[i++]);
        }
    }
    return true;
}

// A bake keeps tiles and not cells, so the cells here are those of whole tiles: geometry 65 cells
// wide comes back as 128 with tiles of 64.
TileGrid GridOfBake(const NavigationSurface& s, const NavigationBake& bake) {
    TileGrid grid;
    grid.origin = bake.origin;
    grid.tilesX = bake.tilesX;
    grid.tilesY = bake.tilesY;
    grid.cellsX = double(bake.tilesX) * s.tileSize;
    grid.cellsZ = double(bake.tilesY) * s.tileSize;
    return grid;
}

// Checks a bake against the grid of the geometry in stages: the numbers, the layers, the finished
// tiles, then the hash over all. On return `layers` and `finished` either hold one entry for each
// layer of the bake, in its order, or are both empty.
void ReadBake(const NavigationSurface& s, const TileGrid& grid, const NavigationBake& bake,
              std::vector<std::vector<unsigned char>>& layers, std::vector<FinishedTile>& finished,
              const BakeReport& report) {
    layers.clear();
    finished.clear();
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
        // Written as a negated test so that a NaN in the origin fails too. With cells of 0.2 the
        // slack is 0.1 along x and z.
        if (!(std::abs(bake.origin[axis] - grid.origin[axis]) <= slack)) {
            report(
                "origin",
                fmt::format("[{}, {}, {}] is not where the walkable geometry starts, [{}, {}, {}]",
                            Number(bake.origin.x), Number(bake.origin.y), Number(bake.origin.z),
                            Number(grid.origin.x), Number(grid.origin.y), Number(grid.origin.z)));
            fits = false;
            // The message shows all three axes, so one report is enough.
            break;
        }
    }
    const size_t room = size_t(grid.tilesX) * size_t(grid.tilesY) * kLayersPerTile;
    if (fits && bake.tiles.size() > room) {
        report("tiles", fmt::format("{} tile layers are more than {} by {} tiles hold ({})",
                                    bake.tiles.size(), grid.tilesX, grid.tilesY, room));
        fits = false;
    }
    // With wrong numbers every layer would seem misplaced, so nothing further is read or reported.
    if (!fits) {
        return;
    }
    layers.resize(bake.tiles.size());
    // A place whose tx is below 0 counts as none: both the search for doubles and the finished
    // tiles pass over it.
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
            // Drops whatever the check had written, so that a rejected layer is not taken for the
            // double of a good one.
            places[i] = LayerPlace{};
            each = false;
            continue;
        }
        // Looks only at earlier layers, so of two on the same place the later one is reported,
        // naming the first.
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
    // A finished tile a layer, each where its layer lies. One too many or
    // too few leaves the hash to tell which list changed.
    const bool paired = bake.finishedTiles.size() == bake.tiles.size();
    // Without pairs there is no telling which layer a finished tile belongs to, so none is read.
    // `each` stays as it was, which lets the hash check below still run.
    if (!paired) {
        report("finishedTiles", fmt::format("{} finished tiles are not one for each of the {} tile "
                                            "layers",
                                            bake.finishedTiles.size(), bake.tiles.size()));
    } else {
        finished.resize(bake.finishedTiles.size());
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i < bake.finishedTiles.size(); ++i) {
            const std::string field = fmt::format("finishedTiles[{}]", i);
            FinishedTile& tile = finished[i];
            constexpr size_t kKey = sizeof tile.obstacles;
            if (!FromBase64(bake.finishedTiles[i], bytes)) {
                report(field, "the text is not base64");
                each = false;
                continue;
            }
            // Far more than any tile holds: a packing that says otherwise is broken.
            constexpr size_t kMostBytes = size_t(1) << 24;
            // The obstacles' key stands unpacked in front of the packed bytes. Its length is
            // tested first, or the subtraction after it would wrap round to a huge size.
            if (bytes.size() < kKey ||
                !Unpack(bytes.data() + kKey, bytes.size() - kKey, kMostBytes, tile.bytes)) {
                report(field, "does not unpack: it is cut short");
                each = false;
                continue;
            }
            // Kept also for a tile without bytes: the key tells which obstacles carved it away.
            std::memcpy(&tile.obstacles, bytes.data(), kKey);
            if (places[i].tx < 0 || tile.bytes.empty()) {
                continue;  // its layer is reported; a tile carved away has no bytes
            }
            const std::string problem = FinishedTileProblem(s, places[i], tile.bytes);
            if (!problem.empty()) {
                report(field, problem);
                each = false;
            }
        }
    }
    // Each reads, yet one may be missing, another's or changed.
    if (each && bake.tilesHash != bake.TilesHash()) {
        // This report leaves both lists filled, unlike the ones above, so a caller has to go by
        // the report and not by empty lists.
        report("tiles",
               fmt::format("the {} tile layers, their finished tiles or where they lie are "
                           "not those baked (one missing, added or changed since): their "
                           "hash is {}, not the tilesHash \"{}\"",
                           bake.tiles.size(), bake.TilesHash(), bake.tilesHash));
    }
    // One bad entry empties everything, so a caller never gets a list with gaps in it.
    if (!each || !paired) {
        layers.clear();
        finished.clear();
    }
}

// Joins problems into one line of text: five of them give the first three and then "and 2 more".
// No problems give empty text.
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

// Gives the box along the world's axes that holds the obstacle's box however it is turned. A cube
// of side 1 turned 45 degrees about the height axis comes out about 1.41 wide along x and z.
bool CarvedBox(const NavigationObstacle& o, Vector3& lo, Vector3& hi) {
    const Matrix4 m = o.GetTransform()->WorldMatrix();
    lo = Vector3(1e30f);
    hi = Vector3(-1e30f);
    // The three lowest bits of i choose the side on x, y and z: 5 is high x, low y, high z. All
    // eight corners are needed, as after a turn any of them can be the outermost.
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
            // lo and hi are already written by now and must not be used after false.
            return false;
        }
    }
    return true;
}

void LogNoRoom(const NavigationAgent& agent, int room) {
    Log::Warning(fmt::format("No room in the navigation crowd for this walker: all {} places are "
                             "taken (the surface's maxAgents bounds them); it stands still until "
                             "a walker leaves",
                             room),
                 &agent);
}

void LogShortRoom(const NavigationSurface& surface, int expected, int room) {
    // Silent when everyone fits. With 300 expected and room for 256 it tells of 44 left over.
    if (expected > room) {
        Log::Warning(fmt::format("The scene expects {} walkers but the navigation surface's "
                                 "maxAgents is {}: {} of them will find no room and stand still",
                                 expected, room, expected - room),
                     &surface);
    }
}

}  // namespace Detail

std::string NavigationSurface::GeometryHash() const {
    return Detail::HashOf(*this);
}

void NavigationSurface::ForEachBakeProblem(const Detail::BakeReport& report) const {
    if (!bake || bake->geometryHash != Detail::HashOf(*this)) {
        return;
    }
    // Filled only because ReadBake needs somewhere to put them; what counts here are its reports.
    std::vector<std::vector<unsigned char>> layers;
    std::vector<Detail::FinishedTile> finished;
    Detail::ReadBake(*this, Detail::GridOf(*this, Detail::GatherOf(*this)), *bake, layers, finished,
                     report);
}

// Covers what the bake holds except its two hashes, so it can be worked out before tilesHash is
// set.
std::string NavigationBake::TilesHash() const {
    // Taken bit by bit with no rounding, unlike positions in the geometry's hash: the smallest
    // change to the origin shows.
    uint64_t h = Detail::MixWords(Detail::kHashStart, &origin, sizeof origin);
    const int32_t counts[2] = {tilesX, tilesY};
    h = Detail::MixWords(h, counts, sizeof counts);
    for (const auto* list : {&tiles, &finishedTiles}) {
        const uint64_t n = list->size();
        // The length of each list goes in before its items, so an item moved from the end of one
        // list to the start of the other changes the hash.
        h = Detail::MixWords(h, &n, sizeof n);
        for (const auto& tile : *list) {
            h = Detail::MixWords(h, tile.data(), tile.size());
        }
    }
    return fmt::format("{:016x}", h);
}

// Writes the JSON by hand, under the names that Reflect reads. Nothing is escaped: the hashes and
// base64 need none, and the GUID must hold no quote or backslash. Floats are written so that they
// read back exactly, or tilesHash would no longer match after loading.
std::string NavigationBake::FileText(const std::string& guid) const {
    std::string text = fmt::format(
        "{{\n  \"type\": \"NavigationBake\",\n  \"guid\": \"{}\",\n  \"fields\": {{\n"
        "    \"geometryHash\": \"{}\",\n    \"tilesHash\": \"{}\",\n"
        "    \"origin\": [{}, {}, {}],\n"
        "    \"tilesX\": {},\n    \"tilesY\": {},\n",
        guid, geometryHash, tilesHash, origin.x, origin.y, origin.z, tilesX, tilesY);
    // One item a line, and [] for an empty list. `last` leaves out the comma that JSON does not
    // allow after the final field.
    auto list = [&text](const char* name, const std::vector<std::string>& items, bool last) {
        text += fmt::format("    \"{}\": [", name);
        for (size_t i = 0; i < items.size(); ++i) {
            text += i ? ",\n      \"" : "\n      \"";
            text += items[i];
            text += '"';
        }
        text += items.empty() ? "]" : "\n    ]";
        text += last ? "\n" : ",\n";
    };
    list("tiles", tiles, false);
    list("finishedTiles", finishedTiles, true);
    text += "  }\n}\n";
    return text;
}

void NavigationSurface::ForEachSettingProblem(
    const std::function<void(const char*, const std::string&)>& report) const {
    // Bounds themselves are allowed. Returns whether the value fits, so that tests which build on
    // it can be skipped.
    auto within = [&](const char* field, float value, float low, float high) {
        if (!std::isfinite(value) || value < low || value > high) {
            report(field,
                   fmt::format("{} is outside {} to {}", Number(value), Number(low), Number(high)));
            return false;
        }
        return true;
    };
    // Remembered because the tests below divide by the cell sizes: with a bad one they would
    // report a radius or height that may be fine.
    const bool cells = within("cellSize", cellSize, kMinCell, kMaxCell);
    const bool heights = within("cellHeight", cellHeight, kMinCell, kMaxCell);
    if (tileSize < kMinTile || tileSize > kMaxTile) {
        report("tileSize",
               fmt::format("{} is outside {} to {} cells", tileSize, kMinTile, kMaxTile));
    }
    within("maxSlope", maxSlope, 0.0f, 90.0f);
    // First a plain range, up to 10 * 64 = 640, then the limit in cells: with cells of 0.2 a
    // radius may be at most about 12.8.
    if (cells && within("agentRadius", agentRadius, 0.0f, kMaxCell * kMaxRadiusCells) &&
        agentRadius / cellSize > kMaxRadiusCells) {
        report("agentRadius", fmt::format("{} is more than {} cells of {}", Number(agentRadius),
                                          kMaxRadiusCells, Number(cellSize)));
    }
    const float maxHeight = kMaxCell * kMaxHeightCells;
    // A height must be above zero, hence the least of 0.01, while the climb below may be 0. Both
    // share the limit in cells: about 25 with a cellHeight of 0.1.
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
    // With maxAgents at 256, expecting 40 with 50 present gives 50, expecting 300 gives 256, and
    // expecting 0 with none present gives 1. maxAgents must be at least 1, as clamp needs its
    // bounds in order.
    return std::clamp(std::max(_expectedWalkers, present), 1, maxAgents);
}

// Hands on the same problems that SettingsFit logs, so a check of the fields and a build agree on
// what is allowed.
void NavigationSurface::CheckFields(FieldCheck& check) const {
    ForEachSettingProblem(
        [&](const char* field, const std::string& message) { check.Problem(field, message); });
}

}  // namespace Engine
