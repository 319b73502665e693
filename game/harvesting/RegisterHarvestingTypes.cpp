/*
 * Makes the harvesting types known to the engine in one call, giving for each its C++ type, the
 * engine base it is registered under and a string name. The calls use no results of one another.
 */
#include "game/harvesting/RegisterHarvestingTypes.h"

#include "engine/assets/Registration.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Hoover.h"
#include "game/harvesting/Island.h"
#include "game/harvesting/Joystick.h"
#include "game/harvesting/Movement.h"
#include "game/harvesting/TreeSwinger.h"
#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick {

void RegisterHarvestingTypes() {
    using namespace Harvesting;
    // The two final joysticks are registered, but not their shared base Joystick. A reference of
    // the base type, such as the character's dynamicJoystick, can hold either of them.
    Engine::Register<FixedJoystick, Engine::Component>("FixedJoystick");
    Engine::Register<FloatingJoystick, Engine::Component>("FloatingJoystick");
    Engine::Register<CharacterMovementController, Engine::Component>("CharacterMovementController");
    Engine::Register<CameraMovementController, Engine::Component>("CameraMovementController");
    // This one goes in as an Asset, while the others here are components.
    Engine::Register<Users::HarvesterContainer::HarvesterContainerComponentCreator, Engine::Asset>(
        "HarvesterContainerComponentCreator");
    Engine::Register<CharacterBackpackController, Engine::Component>("CharacterBackpackController");
    Engine::Register<MinionBackpackController, Engine::Component>("MinionBackpackController");
    Engine::Register<BushController, Engine::Component>("BushController");
    Engine::Register<BerryController, Engine::Component>("BerryController");
    Engine::Register<HooverController, Engine::Component>("HooverController");
    Engine::Register<HooverSpawner, Engine::Component>("HooverSpawner");
    Engine::Register<HooverContainerFillView, Engine::Component>("HooverContainerFillView");
    // The string leaves out the namespace, so two types of the same name in different namespaces
    // would need different strings here.
    Engine::Register<Island::IslandController, Engine::Component>("IslandController");
    Engine::Register<TreeSwinger, Engine::Component>("TreeSwinger");
}

}  // namespace Zembrin::Bramblewick
