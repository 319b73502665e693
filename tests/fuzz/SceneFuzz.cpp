// One scene file and the templates it may use, any text, loaded beside the
// game's assets and run for a few frames headless: it runs or is refused
// with its problems, never a crash. The input is the scene, then each
// template after a line "=====" (they are T1.json, T2.json, ...).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Time.h"
#include "engine/objects/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/runtime/Runtime.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::vector<std::string> Parts(const std::string& text) {
    static const std::string kSeparator = "\n=====\n";
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() < 8) {
        const size_t at = text.find(kSeparator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) {
            break;
        }
        from = at + kSeparator.size();
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
    static const std::string root = [] {
        Fuzzing::Quietly();
        Zembrin::Bramblewick::RegisterGameTypes();
        return Fuzzing::AssetTree();
    }();
    const auto parts = Parts(Fuzzing::Text(data, size));
    Engine::WriteAllTextAtomic(root + "/Scene.json", parts[0]);
    for (size_t i = 1; i < 8; ++i) {
        const std::string path = root + "/T" + std::to_string(i) + ".json";
        if (i < parts.size()) {
            Engine::WriteAllTextAtomic(path, parts[i]);
        } else {
            std::filesystem::remove(path);
        }
    }
    Engine::Clock::Reset();
    {
        auto runtime = std::make_unique<Engine::Runtime>();
        Engine::AssetDatabase database(root);
        try {
            auto* scene = database.Load<Engine::SceneAsset>("Scene.json");
            scene->Clone(runtime->GetWorld(), true);
            for (int frame = 0; frame < 3; ++frame) {
                runtime->Frame(1.0f / 60.0f);
            }
        } catch (const Engine::Exception&) {
        }
        runtime.reset();  // the scenes go while the assets they name still stand
    }
    Manager::Reset();
    Engine::Application::ClearFailure();
    return 0;
}
