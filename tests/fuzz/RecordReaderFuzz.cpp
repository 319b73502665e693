// The JSON record reader on any text, as each of the save file's records:
// it reads a record or refuses with a BadFormat, never anything else; and a
// record it read, written and read again, writes the same text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/RecordSerializer.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "framework/backbone/components/EconomicComponent.h"
#include "framework/backbone/components/Inventory.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "game/screens/StatUpgrades.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace Zembrin::Tessel::Backbone;

template <class T>
void ReadAs(const std::string& text) {
    std::string written;
    try {
        written = Engine::ToJson(Engine::FromJson<T>(text, "fuzz"));
    } catch (const Engine::BadFormat&) {
        return;
    }
    if (Engine::ToJson(Engine::FromJson<T>(written)) != written) {
        __builtin_trap();
    }
    // Leaving out bad records keeps every record the strict read kept.
    std::vector<Engine::RecordFault> faults;
    const std::string lenient =
        Engine::ToJson(Engine::FromJsonLeavingOutBadRecords<T>(text, faults, "fuzz"));
    if (!faults.empty() || lenient != written) {
        __builtin_trap();
    }
}

template <class T>
void ReadLeaving(const std::string& text) {
    std::vector<Engine::RecordFault> faults;
    try {
        Engine::FromJsonLeavingOutBadRecords<T>(text, faults, "fuzz");
    } catch (const Engine::BadFormat&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Fuzzing::Quietly(), true);
    (void)quiet;
    const std::string text = Fuzzing::Text(data, size);
    try {
        const Engine::JsonValue document = Engine::ParseJson(text);
        const std::string dumped = document.Dump();
        if (Engine::ParseJson(dumped).Dump() != dumped) {
            __builtin_trap();
        }
    } catch (const Engine::BadFormat&) {
    }
    ReadAs<Saveable::State>(text);
    ReadAs<Users::User::UserState>(text);
    ReadAs<Users::Components::EconomicComponent::EconomicComponentState>(text);
    ReadAs<Users::Components::Inventory::InventoryState>(text);
    ReadAs<Users::Components::AudioSettingsState>(text);
    ReadAs<Users::Components::LocalizationState>(text);
    ReadAs<Users::Components::NicknameState>(text);
    ReadAs<Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent::UpgradesState>(text);
    ReadLeaving<Users::User::UserState>(text);
    ReadLeaving<Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent::UpgradesState>(text);
    return 0;
}
