// asset-check DIR: loads every asset, scene and template under DIR and
// prints every problem it finds, a missing first scene, a text missing from
// a language, a navigation bake older than its scene or broken and a volume
// layer reacted to that no volume is on among them. Exits 1 when there is
// one, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/nav-bake/Baking.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/RegisterGameTypes.h"
#include "game/startup/StartupControllers.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "Usage: asset-check DIR\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string root = argv[1];
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "asset-check: \"%s\" is not a folder\n", root.c_str());
        return 2;
    }
    Zembrin::Bramblewick::RegisterGameTypes();
    // Loading hooks may log; keep that out of the report.
    Engine::ScopedLogCapture quiet;
    Engine::AssetDatabase database(root);
    const auto files = database.AssetFiles();
    auto problems = database.CheckAll();
    if (auto first = Zembrin::Bramblewick::Scenes::FirstSceneProblem(database)) {
        problems.push_back(std::move(*first));
    }
    for (auto& text : Zembrin::Bramblewick::Scenes::LanguageProblems(database)) {
        problems.push_back(std::move(text));
    }
    for (auto& bake : Bramblewick::Tools::BakeProblems(database)) {
        problems.push_back(std::move(bake));
    }
    for (auto& layer : Engine::VolumeLayerProblems()) {
        problems.push_back(
            {std::move(layer.file), std::move(layer.field), std::move(layer.message)});
    }
    for (const auto& problem : problems) {
        std::printf("%s/%s\n", root.c_str(), problem.ToString().c_str());
    }
    std::printf("asset-check: %zu files, %zu problems\n", files.size(), problems.size());
    return problems.empty() ? 0 : 1;
}
