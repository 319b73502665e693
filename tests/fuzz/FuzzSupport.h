#pragma once

// What the fuzzing targets share: a quiet log, a folder of their own, and
// asset trees made of the game's assets plus the files the fuzzer writes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"

namespace Fuzzing {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder for this process, emptied now and when the process ends.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("bramblewick-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(WorkFolder(), ec);
        });
        return path;
    }();
    return folder;
}

// Nothing is printed: the fuzzer's own lines are what matter. The data
// folder is the work folder, so that saves go nowhere else.
inline void Quietly() {
    Engine::Log::SetSinks({});
    Engine::Application::SetDataFolder((WorkFolder() / "data").string());
}

// An asset folder that holds every folder of the game's assets (copied: a
// link would lead outside the folder, which the loader refuses) and room
// for files of the fuzzer's own at its top.
inline std::string AssetTree() {
    const auto root = WorkFolder() / "assets";
    if (!std::filesystem::exists(root)) {
        std::filesystem::create_directories(root);
        for (const auto& entry : std::filesystem::directory_iterator(BRAMBLEWICK_ASSETS_DIR)) {
            if (entry.is_directory()) {
                std::filesystem::copy(entry.path(), root / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
            }
        }
    }
    return root.string();
}

}  // namespace Fuzzing
