// The JSON record reader on any text, as each of the save file's records,
// read whole and record by record: it reads a record or refuses with a
// BadFormat, never anything else; and a record it read, written and read
// again, writes the same text.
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
#include "framework/backbone/components/TutorialComponent.h"
#include "game/buildings/Buildings.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/screens/StatUpgrades.h"
#include "game/shared/VibrationSettingsComponent.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace Zembrin::Tessel::Backbone;

// Read whole, then record by record as the save's loader does. A text read
// record by record without a fault reads as it does whole; and whatever
// that reading keeps is a complete record, which reads back without a fault
// and writes the same text.
template <class T>
void ReadAs(const std::string& text) {
    std::string written;
    bool whole = true;
    try {
        written = Engine::ToJson(Engine::FromJson<T>(text, "fuzz"));
    } catch (const Engine::BadFormat&) {
        whole = false;
    }
    if (whole && Engine::ToJson(Engine::FromJson<T>(written)) != written) {
        __builtin_trap();
    }
    std::vector<Engine::RecordFault> faults;
    std::string kept;
    try {
        kept = Engine::ToJson(Engine::FromJsonRecordByRecord<T>(text, T{}, faults, "fuzz"));
    } catch (const Engine::BadFormat&) {
        return;
    }
    if (faults.empty() && (!whole || kept != written)) {
        __builtin_trap();
    }
    std::vector<Engine::RecordFault> again;
    if (Engine::ToJson(Engine::FromJsonRecordByRecord<T>(kept, T{}, again)) != kept ||
        !again.empty()) {
        __builtin_trap();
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
    ReadAs<Users::Components::Specific::Tutorial::TutorialState>(text);
    ReadAs<Zembrin::Bramblewick::Users::Upgrades::UpgradesComponent::UpgradesState>(text);
    ReadAs<Zembrin::Bramblewick::Users::Buildings::BuildingsComponent::BuildingsState>(text);
    ReadAs<Zembrin::Bramblewick::Users::HarvesterContainer::HarvesterContainerState>(text);
    ReadAs<Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsState>(text);
    return 0;
}
