/*
 * Registers the backbone's asset and component types with the engine's reflection, each under a
 * text name and with its engine base type.
 */
#include "framework/backbone/BackboneTypes.h"

#include "engine/reflection/Registration.h"
#include "framework/backbone/components/Inventory.h"
#include "framework/backbone/components/SettingsComponents.h"

namespace Zembrin::Tessel::Backbone {

void RegisterBackboneTypes() {
    using namespace Users;
    using namespace Users::Components;
    // The string is independent of the class name, so renaming the class does not change it.
    Engine::Register<UserCarrier, Engine::Asset>("UserCarrier");
    Engine::Register<UserCreator, Engine::Asset>("UserCreator");
    Engine::Register<ContentTable, Engine::Asset>("ContentTable");
    Engine::Register<AudioSettingsComponentCreator, Engine::Asset>("AudioSettingsComponentCreator");
    Engine::Register<LocalizationComponentCreator, Engine::Asset>("LocalizationComponentCreator");
    Engine::Register<NicknameComponentCreator, Engine::Asset>("NicknameComponentCreator");
    Engine::Register<InventoryCreator, Engine::Asset>("InventoryCreator");
    // The one type here registered as a component rather than an asset.
    Engine::Register<UserManager, Engine::Component>("UserManager");
}

}  // namespace Zembrin::Tessel::Backbone
