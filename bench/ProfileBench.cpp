#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/FileWriter.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"

namespace {

using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Saveable = Zembrin::Tessel::BackBone::ContentBase::Saveable;
using Serializer = Tessel::Core::Backbone::Serializer;

// The whole profile of the game's own assets.
struct GameProfile {
    // The comma operator registers the game's types and then yields the directory, so registration
    // is done before the database is built and before the loads below.
    GameProfile() : assets((Zembrin::Bramblewick::RegisterGameTypes(), BRAMBLEWICK_ASSETS_DIR)) {
        carrier = assets.Load<UserCarrier>("profile/UserCarrier.json");
        table = assets.Load<ContentTable>("profile/ContentTable.json");
        saved = Serializer::Serialize(carrier->Current->GetState());
    }
    // Members are built in the order they are declared, so the capture is in place before types
    // are registered and assets load, and it is destroyed last.
    Engine::ScopedLogCapture quiet;
    Engine::AssetDatabase assets;
    UserCarrier* carrier;
    ContentTable* table;
    std::string saved;
};

void BM_ProfileGetStateAndSerialize(benchmark::State& state) {
    GameProfile profile;
    for (auto _ : state) {
        std::string json = Serializer::Serialize(profile.carrier->Current->GetState());
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(profile.saved.size());
}
BENCHMARK(BM_ProfileGetStateAndSerialize)->Unit(benchmark::kMicrosecond);

// A save as the game makes it: the profile serialised, written beside the
// file, synced, renamed over it and the folder synced. The file work alone
// is timed too: it is what a frame would wait for.
void BM_ProfileWholeWrite(benchmark::State& state) {
    GameProfile profile;
    const bool serialise = state.range(0) != 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bramblewick-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "main.save").string();
    // A frame feels the slow writes, not the mean: the 99th percentile and
    // the slowest go beside it.
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string json =
            serialise ? Serializer::Serialize(profile.carrier->Current->GetState()) : profile.saved;
        Engine::WriteAllTextAtomic(path, json);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::filesystem::remove_all(folder);
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["bytes"] = static_cast<double>(profile.saved.size());
    if (!milliseconds.empty()) {
        state.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
        state.counters["max_ms"] = milliseconds.back();
    }
}
BENCHMARK(BM_ProfileWholeWrite)
    ->ArgName("serialised")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a frame pays for a save since the file work left it: the profile
// serialised and handed to the writer, whose thread writes and syncs beside.
void BM_ProfileSaveHandedOff(benchmark::State& state) {
    GameProfile profile;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bramblewick-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "main.save").string();
    {
        Engine::FileWriter writer;
        for (auto _ : state) {
            writer.Write(path, Serializer::Serialize(profile.carrier->Current->GetState()));
        }
        writer.Finish();  // after the timing: the thread's work is not the frame's
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProfileSaveHandedOff)->Unit(benchmark::kMicrosecond);

void BM_ProfileParseAndApply(benchmark::State& state) {
    GameProfile profile;
    for (auto _ : state) {
        auto entry = Serializer::Deserialize<Saveable::State>(profile.saved);
        profile.carrier->Current->SetState(entry, profile.table);
    }
}
BENCHMARK(BM_ProfileParseAndApply)->Unit(benchmark::kMicrosecond);

// The baseline: merely parsing and dumping the same bytes, every level of
// text parsed as the profile's loader parses them.
void BM_NlohmannParseAndDumpSave(benchmark::State& state) {
    GameProfile profile;
    for (auto _ : state) {
        auto level1 = nlohmann::ordered_json::parse(profile.saved);
        // The payload is JSON text held as a string inside the outer JSON, so it needs a parse of
        // its own.
        auto level2 =
            nlohmann::ordered_json::parse(level1["payload"]["_items"][0].get<std::string>());
        for (auto& entry : level2["componentStates"]) {
            for (auto& text : entry["payload"]["_items"]) {
                auto level3 = nlohmann::ordered_json::parse(text.get<std::string>());
                text = level3.dump();
            }
        }
        // Levels are dumped from the inside out, since each must be text again before the level
        // around it is written.
        level1["payload"]["_items"][0] = level2.dump();
        std::string out = level1.dump();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NlohmannParseAndDumpSave)->Unit(benchmark::kMicrosecond);

}  // namespace
