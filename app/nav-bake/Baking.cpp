/*
 * Bakes the navigation surfaces of a scene into the files they name, and finds bakes that no
 * longer match their scene. BakeScene works in two passes: it reads the scene as plain JSON to
 * create missing bake files, then loads the scene through an asset database, bakes surface by
 * surface and writes the results. BakeProblems writes nothing; it compares the bakes of scenes
 * already loaded with what those scenes would give now. Both walk the surfaces with EachSurface
 * and hand RootsOf's list to Bake, so a bake and its later check see the same obstacles.
 */
#include "app/nav-bake/Baking.h"

#include <filesystem>

#include <fmt/core.h>

#include "engine/assets/SceneAsset.h"
#include "engine/navigation/Navigation.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"

namespace Bramblewick::Tools {

namespace {

// The bake files the scene's surfaces name, from the scene file itself.
void BakePaths(const Engine::JsonValue& object, std::vector<std::string>& paths) {
    // A component without "fields", or whose "bake" is not a text, is passed over, so a surface
    // that names no bake adds no path.
    if (const auto* components = object.Find("components"); components && components->IsArray()) {
        for (const auto& c : components->Items()) {
            const auto* type = c.Find("type");
            const auto* fields = c.Find("fields");
            const auto* bake = fields ? fields->Find("bake") : nullptr;
            if (type && type->IsString() && type->Text() == "NavigationSurface" && bake &&
                bake->IsString()) {
                paths.push_back(bake->Text());
            }
        }
    }
    // Both names are looked up at every level, so one recursion serves the scene document with its
    // "objects" and each object with its "children".
    for (const char* list : {"objects", "children"}) {
        if (const auto* items = object.Find(list); items && items->IsArray()) {
            for (const auto& child : items->Items()) {
                BakePaths(child, paths);
            }
        }
    }
}

// A stable GUID for a new bake file, from its path.
std::string GuidFor(const std::string& path) {
    uint64_t h = 1469598103934665603ull;
    for (char c : path) {
        // The cast keeps bytes above 0x7f from being sign-extended, which would make the GUID
        // depend on whether the platform's char is signed.
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // The literal 4 and 8 take the first digit of the third and fourth groups, leaving three
    // digits of hash in each. The groups reuse overlapping bits of h, so the GUID carries no more
    // than its 64 bits.
    return fmt::format("{:08x}-{:04x}-4{:03x}-8{:03x}-{:012x}", h >> 32, (h >> 16) & 0xffff,
                       h & 0xfff, (h >> 20) & 0xfff, h & 0xffffffffffffull);
}

// Every obstacle of the scene carves the finished tiles, wherever it stands.
std::vector<const Engine::SceneObject*> RootsOf(const Engine::SceneAsset& scene) {
    std::vector<const Engine::SceneObject*> roots;
    for (const auto& r : scene.Roots()) {
        roots.push_back(r.get());
    }
    return roots;
}

template <class F>
void EachSurface(const Engine::SceneAsset& scene, F&& call) {
    for (const auto& root : scene.Roots()) {
        for (auto* surface : root->FindAllInTree<Engine::NavigationSurface>(true)) {
            call(*surface);
        }
    }
}

}  // namespace

bool BakeScene(const std::string& root, const std::string& scenePath, std::string& report) {
    try {
        std::vector<std::string> paths;
        // The paths must come from the raw text, because the scene cannot be loaded until the
        // files it names exist. A path named by two surfaces is listed twice, but the second finds
        // its file already there.
        BakePaths(Engine::ParseJson(Engine::ReadAllText(root + "/" + scenePath), scenePath), paths);
        for (const auto& path : paths) {
            if (!Engine::FileExists(root + "/" + path)) {
                std::filesystem::create_directories(
                    std::filesystem::path(root + "/" + path).parent_path());
                Engine::WriteAllTextAtomic(root + "/" + path,
                                           Engine::NavigationBake().FileText(GuidFor(path)));
            }
        }
        // Opened only after the missing files are written, so that it finds them.
        Engine::AssetDatabase database(root);
        auto* scene = database.Load<Engine::SceneAsset>(scenePath);
        bool ok = true;
        int surfaces = 0;
        const std::vector<const Engine::SceneObject*> roots = RootsOf(*scene);
        EachSurface(*scene, [&](const Engine::NavigationSurface& surface) {
            ++surfaces;
            const std::string where = scenePath + ": " + surface.Owner()->Path();
            // A surface without a bake is reported but leaves ok as it was, so it does not fail
            // the run.
            if (!surface.bake) {
                report += where + ": no bake named, nothing written\n";
                return;
            }
            Engine::NavigationBake baked;
            // On failure the file on disk keeps its former content, and the remaining surfaces are
            // still baked.
            if (!surface.Bake(baked, roots)) {
                report += where + ": the mesh could not be built\n";
                ok = false;
                return;
            }
            const std::string& path = surface.bake->AssetPath();
            // The GUID of the loaded bake is written back, so baking again replaces the content
            // while references to the asset still hold.
            Engine::WriteAllTextAtomic(root + "/" + path, baked.FileText(surface.bake->Guid()));
            report += fmt::format("{}: {} tile layers, geometry {}, into {}\n", where,
                                  baked.tiles.size(), baked.geometryHash, path);
        });
        if (surfaces == 0) {
            report += scenePath + ": no navigation surface\n";
        }
        return ok;
    } catch (const std::exception& e) {
        // Bakes written before the exception stay on disk. The report is appended to, so a caller
        // can gather several scenes in one text.
        report += scenePath + ": " + e.what() + "\n";
        return false;
    }
}

std::vector<Engine::AssetProblem> BakeProblems(Engine::AssetDatabase& database) {
    std::vector<Engine::AssetProblem> problems;
    for (const auto& file : database.AssetFiles()) {
        // Tested before Load, so that the check does not itself pull further assets into the
        // database.
        if (!database.IsLoaded(file)) {
            continue;
        }
        const auto* scene = dynamic_cast<const Engine::SceneAsset*>(database.Load(file));
        if (!scene) {
            continue;
        }
        EachSurface(*scene, [&](const Engine::NavigationSurface& surface) {
            if (!surface.bake) {
                return;
            }
            const std::string& path = surface.bake->AssetPath();
            if (surface.bake->geometryHash != surface.GeometryHash()) {
                problems.push_back(
                    {file, surface.Owner()->Path() + ".bake",
                     "the baked navigation mesh \"" + path +
                         "\" is stale: the walkable geometry changed since (run nav-bake)"});
                // Stale geometry ends the checks for this surface; those below compare bakes of
                // the same geometry only.
                return;
            }
            // A bake of this geometry that still cannot make its mesh: the
            // fault is in the bake's own file.
            bool fits = true;
            surface.ForEachBakeProblem([&](const std::string& field, const std::string& message) {
                problems.push_back({path, "fields." + field,
                                    message + " (for " + surface.Owner()->Path() + " in " + file +
                                        "; run nav-bake)"});
                fits = false;
            });
            // One whose finished tiles were carved by other obstacles than
            // the scene's: the game makes those tiles at every start.
            Engine::NavigationBake fresh;
            // The order matters: the costly rebake runs only for a bake that fits, and the tiles
            // are compared only when the rebake succeeded.
            if (fits && surface.Bake(fresh, RootsOf(*scene)) &&
                fresh.finishedTiles != surface.bake->finishedTiles) {
                size_t differ = 0;
                for (size_t i = 0; i < fresh.finishedTiles.size(); ++i) {
                    // The index test comes first, so a shorter stored list is never read past its
                    // end. With fresh tiles A, B, C and stored A, X, the second differs and the
                    // third is absent, which gives 2.
                    differ += i >= surface.bake->finishedTiles.size() ||
                              fresh.finishedTiles[i] != surface.bake->finishedTiles[i];
                }
                problems.push_back(
                    {file, surface.Owner()->Path() + ".bake",
                     fmt::format("the baked navigation mesh \"{}\" was carved by other obstacles "
                                 "than the scene's: the game makes {} of its tiles at each start "
                                 "(run nav-bake)",
                                 path, differ)});
            }
        });
    }
    return problems;
}

}  // namespace Bramblewick::Tools
