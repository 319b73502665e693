#pragma once

// The whole game as main runs it, for the benchmarks: booted from an asset
// folder (the game's own, or a copy with ten times the content) and turned
// frame by frame, headless or in a window.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/nav-bake/Baking.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/World.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Runtime.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/GameTypes.h"

namespace Bench {

// Shows warnings and errors only, so that the log's own path is what a
// frame pays for and the benchmark's table stays readable.
class QuietSink final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry& entry) override {
        if (entry.level != Engine::LogLevel::Message) {
            _console.Write(entry);
        }
    }

private:
    Engine::ConsoleLogSink _console;
};

inline std::filesystem::path BenchFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("bramblewick-bench-" + name);
}

// A copy of the game's assets whose island has ten times the bushes,
// trees, rocks, flowers and walkers on ten times the ground: the island's
// layout again in a ring of nine more around it, its navigation mesh baked
// as the game's is. Written once per run.
inline std::string TenfoldIsland() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path root = BenchFolder("tenfold-assets");
        fs::remove_all(root);
        fs::copy(BRAMBLEWICK_ASSETS_DIR, root, fs::copy_options::recursive);
        using Json = nlohmann::ordered_json;
        Json scene = Json::parse(std::ifstream(root / "scenes/Main.json"));
        auto named = [](Json& list, const std::string& name) -> Json& {
            for (auto& o : list) {
                if (o["name"] == name) {
                    return o;
                }
            }
            throw std::runtime_error("no " + name + " in the island");
        };
        Json& objects = scene["objects"];
        Json& island = named(objects, "Island")["children"];
        const float grow = std::sqrt(10.0f);
        for (const char* ground : {"Sand", "Grass"}) {
            Json& scale = named(island, ground)["scale"];
            scale[0] = scale[0].get<float>() * grow;
            scale[2] = scale[2].get<float>() * grow;
        }
        auto copies = [&](Json& list) {
            const Json originals = list;
            for (int c = 1; c < 10; ++c) {
                const float angle = 0.7f * static_cast<float>(c);
                const float dx = 31.0f * std::cos(angle), dz = 31.0f * std::sin(angle);
                for (Json o : originals) {
                    o["name"] = o["name"].get<std::string>() + " " + std::to_string(c);
                    o["position"][0] = o["position"][0].get<float>() + dx;
                    o["position"][2] = o["position"][2].get<float>() + dz;
                    list.push_back(o);
                }
            }
        };
        for (const char* group : {"Bushes", "Trees", "Rocks", "Flowers"}) {
            copies(named(island, group)["children"]);
        }
        copies(named(objects, "Places")["children"]);
        copies(named(objects, "Walkers")["children"]);
        std::ofstream(root / "scenes/Main.json") << scene.dump(1);
        Zembrin::Bramblewick::RegisterGameTypes();
        std::string report;
        if (!Bramblewick::Tools::BakeScene(root.string(), "scenes/Main.json", report)) {
            throw std::runtime_error("the tenfold island does not bake: " + report);
        }
        return root.string();
    }();
    return folder;
}

class GameSession {
public:
    // Boots the game from `assetsDir` and runs frames until the main scene
    // has run its first one; StartupMs() is how long that took.
    explicit GameSession(const std::string& assetsDir, Engine::Display* display = nullptr) {
        using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
        Zembrin::Bramblewick::RegisterGameTypes();
        Engine::Log::SetSinks({std::make_shared<QuietSink>()});
        const auto data = BenchFolder("data");
        std::filesystem::remove_all(data);  // a fresh profile each time
        Engine::Application::SetDataFolder(data.string());
        Engine::Clock::Reset();
        Engine::Random::Seed(7);
        Manager::Reset();
        const auto start = std::chrono::steady_clock::now();
        _assets = std::make_unique<Engine::AssetDatabase>(assetsDir);
        _runtime = std::make_unique<Engine::Runtime>();
        _runtime->SetDisplay(display);
        Engine::AssetAddress first("scenes/Initial.json");
        Engine::AssetLoading::LoadScene(first, Engine::SceneLoadMode::Additive, true, 100);
        Engine::World& world = _runtime->GetWorld();
        for (int i = 0; i < 1000 && !(world.FindScene("Main") && !world.FindScene("Loader")); ++i) {
            Frame();
        }
        Frame();
        _startupMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!world.FindScene("Main")) {
            throw std::runtime_error("the main scene never came");
        }
    }
    ~GameSession() {
        using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
        _runtime.reset();
        Manager::Reset();
        _assets.reset();
        Engine::Clock::Reset();
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    void Frame() { _runtime->Frame(1.0f / 60.0f); }
    double StartupMs() const { return _startupMs; }
    Engine::Runtime& Runtime() { return *_runtime; }
    Engine::AssetDatabase& Assets() { return *_assets; }

private:
    std::unique_ptr<Engine::AssetDatabase> _assets;
    std::unique_ptr<Engine::Runtime> _runtime;
    double _startupMs = 0.0;
};

}  // namespace Bench
