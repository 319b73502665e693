#pragma once

// The whole game as main runs it, for the benchmarks: booted from an asset
// folder (the game's own, or a copy with ten times the content) and turned
// frame by frame, headless or in a window.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/nav-bake/Baking.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetLoading.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Runtime.h"
#include "framework/scenes/AssetScenesManager.h"
#include "game/RegisterGameTypes.h"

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

// The time the calling thread ran, not the wall's: the figures hold on a
// machine busy with other work (the game's frames run on one thread; the
// save's file work on its own is not theirs).
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

inline std::filesystem::path BenchFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("bramblewick-bench-" + name);
}

// FNV-1a over whatever a generated island is made from.
class InputHash {
public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            _value = (_value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        _value = (_value ^ 0xffu) * 1099511628211ull;  // where one input ends
    }
    void AddFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        Add(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::string Hex() const { return fmt::format("{:016x}", _value); }

private:
    uint64_t _value = 14695981039346656037ull;
};

// A copy of the game's assets laid out by the island's own generator with
// `islands` copies of its ground and nature and `buildings` of every
// building, its navigation mesh baked as the game's is. Kept in the temp
// folder under a hash of what makes it (the generator, its options and the
// assets it copies), so that a later run with the same inputs takes it as
// it is.
inline std::string ScaledIsland(int islands, int buildings) {
    namespace fs = std::filesystem;
    const fs::path generator = BRAMBLEWICK_SOURCE_DIR "/scripts/make-demo-scene.py";
    const std::string options = fmt::format("--island {} --buildings {}", islands, buildings);
    InputHash hash;
    hash.AddFile(generator);
    hash.Add(options);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(BRAMBLEWICK_ASSETS_DIR)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), BRAMBLEWICK_ASSETS_DIR));
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        hash.Add(file.generic_string());
        hash.AddFile(fs::path(BRAMBLEWICK_ASSETS_DIR) / file);
    }
    const fs::path root =
        BenchFolder(fmt::format("island-{}x{}-{}", islands, buildings, hash.Hex()));
    if (fs::exists(root / "scenes/Main.json")) {
        return root.string();
    }
    // Made beside it and renamed into place, so that a run stopped half way,
    // or another one making the same, never leaves half an island there.
    const fs::path making = fs::path(root.string() + fmt::format(".{}", ::getpid()));
    fs::remove_all(making);
    fs::copy(BRAMBLEWICK_ASSETS_DIR, making, fs::copy_options::recursive);
    const std::string command =
        fmt::format("python3 '{}' --out '{}' {}", generator.string(), making.string(), options);
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("the island's generator failed: " + command);
    }
    Zembrin::Bramblewick::RegisterGameTypes();
    std::string report;
    if (!Bramblewick::Tools::BakeScene(making.string(), "scenes/Main.json", report)) {
        throw std::runtime_error("the generated island does not bake: " + report);
    }
    std::error_code taken;
    fs::rename(making, root, taken);
    if (taken) {
        fs::remove_all(making);  // another run put the same one there first
    }
    // The same island made from older inputs is no use any more.
    const std::string kind = fmt::format("bramblewick-bench-island-{}x{}-", islands, buildings);
    for (const auto& entry : fs::directory_iterator(root.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kind, 0) == 0 && name.find('.') == std::string::npos &&
            entry.path() != root) {
            fs::remove_all(entry.path(), taken);
        }
    }
    return root.string();
}

inline std::string TenfoldIsland() {
    return ScaledIsland(10, 1);
}
inline std::string TenfoldBuildings() {
    return ScaledIsland(1, 10);
}

// Sets the save in `dataFolder` to the town: past the tutorial, the home and
// the processor at level 4, the shop and every minion building at 3.
inline void MakeTown(const std::filesystem::path& dataFolder) {
    using Json = nlohmann::json;
    const auto file = dataFolder / "main.save";
    Json profile = Json::parse(std::ifstream(file));
    Json user = Json::parse(profile["payload"]["_items"][0].get<std::string>());
    const auto edit = [&user](const char* guid, const auto& change) {
        for (Json& state : user["componentStates"]) {
            if (state["id"]["_guid"] == guid) {
                Json record = Json::parse(state["payload"]["_items"][0].get<std::string>());
                change(record);
                state["payload"]["_items"][0] = record.dump();
                return;
            }
        }
        throw std::runtime_error(std::string("the save has no component ") + guid);
    };
    const auto level = [](Json& building, int n) {
        building["payload"]["_items"][0] = Json{{"level", n}}.dump();
    };
    edit("c3f1b2a0-8110-4d5e-9a10-000000000110", [&](Json& buildings) {  // the buildings
        level(buildings["HomeState"], 4);
        level(buildings["JuiceProcessorState"], 4);
        level(buildings["ShopState"], 3);
        for (Json& hut : buildings["MinionBuildingsStates"]) {
            level(hut, 3);
        }
    });
    edit("c3f1b2a0-8111-4d5e-9a10-000000000111", [](Json& tutorial) {  // the tutorial
        tutorial["isStarted"] = true;
        tutorial["isFinished"] = true;
    });
    profile["payload"]["_items"][0] = user.dump();
    std::ofstream(file) << profile.dump();
}

class GameSession {
public:
    enum class Profile { Fresh, Town };

    // Boots the game from `assetsDir` and runs frames until the main scene
    // has run its first one; StartupMs() is how long that took. A town is a
    // fresh profile's save set by MakeTown, the game booted again on it.
    explicit GameSession(const std::string& assetsDir, Engine::Display* display = nullptr,
                         Profile profile = Profile::Fresh)
        : GameSession(assetsDir, display, profile == Profile::Town ? Town(assetsDir) : Fresh()) {}

private:
    static std::filesystem::path Fresh() {
        // This run's own: two runs at once (two checkouts' suites) must not
        // take each other's profile away; gone when the run ends.
        static const struct Own {
            std::filesystem::path path = BenchFolder(fmt::format("data-{}", ::getpid()));
            ~Own() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        } own;
        std::filesystem::remove_all(own.path);  // a fresh profile each time
        return own.path;
    }
    static std::filesystem::path Town(const std::string& assetsDir) {
        const auto data = Fresh();
        { GameSession fresh(assetsDir); }  // its quit writes the fresh profile
        MakeTown(data);
        return data;
    }
    GameSession(const std::string& assetsDir, Engine::Display* display,
                const std::filesystem::path& data) {
        using Manager = Zembrin::Tessel::Core::AssetTools::Scenes::AssetScenesManager;
        Zembrin::Bramblewick::RegisterGameTypes();
        Engine::Log::SetSinks({std::make_shared<QuietSink>()});
        Engine::Application::SetDataFolder(data.string());
        Engine::Clock::Reset();
        Engine::Random::Seed(7);
        Manager::Reset();
        const auto start = ThreadClock::now();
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
        _startupMs = std::chrono::duration<double, std::milli>(ThreadClock::now() - start).count();
        if (!world.FindScene("Main")) {
            throw std::runtime_error("the main scene never came");
        }
    }

public:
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
    // The main scene's components of type T, inactive ones too.
    template <class T>
    size_t Count() {
        size_t n = 0;
        for (Engine::SceneObject* root : _runtime->GetWorld().FindScene("Main")->Roots()) {
            n += root->FindAllInTree<T>(true).size();
        }
        return n;
    }
    Engine::Runtime& Runtime() { return *_runtime; }
    Engine::AssetDatabase& Assets() { return *_assets; }

private:
    std::unique_ptr<Engine::AssetDatabase> _assets;
    std::unique_ptr<Engine::Runtime> _runtime;
    double _startupMs = 0.0;
};

}  // namespace Bench
