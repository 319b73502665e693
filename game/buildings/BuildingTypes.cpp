/*
 * Registers the creators of the four building kinds, and of the component that owns the buildings
 * made from them, as engine assets, each under its class name as a string without the namespaces.
 */
#include "game/buildings/BuildingTypes.h"

#include "engine/assets/Registration.h"
#include "game/buildings/Buildings.h"

namespace Zembrin::Bramblewick {

void RegisterBuildingTypes() {
    using namespace Content::Buildings;
    Engine::Register<HomeBuildingCreator, Engine::Asset>("HomeBuildingCreator");
    Engine::Register<JuiceProcessorBuildingCreator, Engine::Asset>("JuiceProcessorBuildingCreator");
    Engine::Register<MinionBuildingCreator, Engine::Asset>("MinionBuildingCreator");
    Engine::Register<ShopBuildingCreator, Engine::Asset>("ShopBuildingCreator");
    Engine::Register<Users::Buildings::BuildingsComponentCreator, Engine::Asset>(
        "BuildingsComponentCreator");
}

}  // namespace Zembrin::Bramblewick
