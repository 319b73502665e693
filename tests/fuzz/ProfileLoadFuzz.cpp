// A save file, as the game reads it, applied to a fresh profile made from
// the game's assets. Whatever the file holds, nothing may crash, and what
// the game then saves must load back whole.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Zembrin::Tessel::Backbone::ContentTable;
using Zembrin::Tessel::BackBone::ContentBase::Saveable;
using Zembrin::Tessel::Backbone::Users::ComponentLoadOutcome;
using Zembrin::Tessel::Backbone::Users::UserCarrier;
using Serializer = Tessel::Core::Backbone::Serializer;

struct Game {
    Engine::AssetDatabase assets{BRAMBLEWICK_ASSETS_DIR};
    UserCarrier* carrier = assets.Load<UserCarrier>("profile/UserCarrier.json");
    ContentTable* table = assets.Load<ContentTable>("profile/ContentTable.json");
};

Game& TheGame() {
    static Game* game = [] {
        Fuzzing::Quietly();
        Zembrin::Bramblewick::RegisterGameTypes();
        return new Game();
    }();
    return *game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& game = TheGame();
    if (size > Zembrin::Tessel::StateSaver::MaxStateBytes) {
        return 0;  // refused before it is read
    }
    Saveable::State entry;
    try {
        entry = Serializer::Deserialize<Saveable::State>(Fuzzing::Text(data, size), "main.save");
    } catch (const std::exception&) {
        return 0;  // the whole file is kept aside
    }
    game.carrier->Reset();
    try {
        game.carrier->Current->SetState(entry, game.table);
    } catch (const std::exception&) {
        // The fresh profile stays, or what was applied before the failure.
    }
    const std::string saved = Serializer::Serialize(game.carrier->Current->GetState());

    game.carrier->Reset();
    auto fresh = game.carrier->Current;
    fresh->SetState(Serializer::Deserialize<Saveable::State>(saved), game.table);
    for (const auto& outcome : fresh->LastLoadOutcomes()) {
        if (outcome.kind != ComponentLoadOutcome::Kind::Loaded) {
            __builtin_trap();  // the game saved something it cannot load
        }
    }
    if (Serializer::Serialize(fresh->GetState()) != saved) {
        __builtin_trap();  // a save loaded and saved again must not change
    }
    return 0;
}
