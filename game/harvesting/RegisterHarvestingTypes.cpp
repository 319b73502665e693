#include "game/harvesting/RegisterHarvestingTypes.h"

#include "engine/assets/Registration.h"
#include "game/harvesting/Backpacks.h"
#include "game/harvesting/Bushes.h"
#include "game/harvesting/FloatingTexts.h"
#include "game/harvesting/HarvesterContainer.h"
#include "game/harvesting/Hoover.h"
#include "game/harvesting/Island.h"
#include "game/harvesting/Joystick.h"
#include "game/harvesting/JuiceExchange.h"
#include "game/harvesting/Movement.h"
#include "game/harvesting/TreeSwinger.h"

namespace Zembrin::Bramblewick {

void RegisterHarvestingTypes() {
    using namespace Harvesting;
    Engine::Register<FixedJoystick, Engine::Component>("FixedJoystick");
    Engine::Register<FloatingJoystick, Engine::Component>("FloatingJoystick");
    Engine::Register<CharacterMovementController, Engine::Component>("CharacterMovementController");
    Engine::Register<CameraMovementController, Engine::Component>("CameraMovementController");
    Engine::Register<Users::HarvesterContainer::HarvesterContainerComponentCreator, Engine::Asset>(
        "HarvesterContainerComponentCreator");
    Engine::Register<CharacterBackpackController, Engine::Component>("CharacterBackpackController");
    Engine::Register<MinionBackpackController, Engine::Component>("MinionBackpackController");
    Engine::Register<BushController, Engine::Component>("BushController");
    Engine::Register<BerryController, Engine::Component>("BerryController");
    Engine::Register<HooverController, Engine::Component>("HooverController");
    Engine::Register<HooverSpawner, Engine::Component>("HooverSpawner");
    Engine::Register<FloatingItem, Engine::Component>("FloatingItem");
    Engine::Register<FloatingItemPool, Engine::Component>("FloatingItemPool");
    Engine::Register<FloatingItemComponent, Engine::Component>("FloatingItemComponent");
    Engine::Register<FloatingGold, Engine::Component>("FloatingGold");
    Engine::Register<HooverContainerFillView, Engine::Component>("HooverContainerFillView");
    Engine::Register<UiSoundManger, Engine::Component>("UiSoundManger");
    Engine::Register<JuiceExchangeZoneView, Engine::Component>("JuiceExchangeZoneView");
    Engine::Register<JuiceExchangePopup, Engine::Component>("JuiceExchangePopup");
    Engine::Register<Island::IslandController, Engine::Component>("IslandController");
    Engine::Register<Island::BridgeController, Engine::Component>("BridgeController");
    Engine::Register<TreeSwinger, Engine::Component>("TreeSwinger");
}

}  // namespace Zembrin::Bramblewick
