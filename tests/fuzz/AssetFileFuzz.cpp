// One asset file, any text, loaded beside the game's assets (which it may
// name): it loads or is refused with its problems, never a crash.
#include <cstdint>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/FileSystem.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        Fuzzing::Quietly();
        Zembrin::Bramblewick::RegisterGameTypes();
        return Fuzzing::AssetTree();
    }();
    Engine::WriteAllTextAtomic(root + "/Fuzzed.json", Fuzzing::Text(data, size));
    Engine::AssetDatabase database(root);
    try {
        database.Load("Fuzzed.json");
    } catch (const Engine::Exception&) {
    }
    return 0;
}
