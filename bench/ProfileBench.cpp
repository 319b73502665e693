/*
 * Times three loops over one saved profile: writing the live carrier's state out as text, reading
 * that text back and applying it, and a plain nlohmann round trip of the same bytes as the
 * yardstick. Each benchmark builds its own GameProfile before its timed loop, so registering types
 * and loading assets stay out of the measured time.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "framework/backbone/Users.h"
#include "game/GameTypes.h"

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
