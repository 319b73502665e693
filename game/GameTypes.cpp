#include "game/GameTypes.h"

#include "engine/assets/ObjectTree.h"
#include "engine/assets/Registration.h"
#include "framework/backbone/BackboneTypes.h"
#include "framework/scenes/SceneResources.h"
#include "game/harvesting/Joystick.h"
#include "game/harvesting/Movement.h"
#include "game/screens/StatUpgrades.h"
#include "game/screens/VibrationSettingsComponent.h"
#include "game/startup/DemoIsland.h"
#include "game/startup/Heartbeat.h"
#include "game/startup/StartupControllers.h"

namespace Zembrin::Bramblewick {

void RegisterGameTypes() {
    Engine::RegisterEngineTypes();
    Tessel::Backbone::RegisterBackboneTypes();
    Engine::Register<Users::VibrationSettings::VibrationSettingsComponentCreator, Engine::Asset>(
        "VibrationSettingsComponentCreator");
    using namespace Users::Upgrades;
    Engine::Register<FloatStatUpgradesCreator, Engine::Asset>("FloatStatUpgradesCreator");
    Engine::Register<IntStatUpgradesCreator, Engine::Asset>("IntStatUpgradesCreator");
    Engine::Register<UintStatUpgradesCreator, Engine::Asset>("UintStatUpgradesCreator");
    Engine::Register<UpgradesComponentCreator, Engine::Asset>("UpgradesComponentCreator");
    Engine::Register<Zembrin::Bramblewick::Startup::Heartbeat, Engine::Component>("Heartbeat");
    Engine::Register<Tessel::AssetTools::Scenes::Providers::SceneResource, Engine::Asset>(
        "SceneResource");
    Engine::Register<Scenes::Initial::InitialSceneController, Engine::Component>(
        "InitialSceneController");
    Engine::Register<Scenes::Loader::LoaderSceneController, Engine::Component>(
        "LoaderSceneController");
    Engine::Register<::LoadingAnimation, Engine::Component>("LoadingAnimation");
    Engine::Register<Harvesting::FixedJoystick, Engine::Component>("FixedJoystick");
    Engine::Register<Harvesting::FloatingJoystick, Engine::Component>("FloatingJoystick");
    Engine::Register<Harvesting::CharacterMovementController, Engine::Component>(
        "CharacterMovementController");
    Engine::Register<Harvesting::CameraMovementController, Engine::Component>(
        "CameraMovementController");
    Engine::Register<Startup::DemoWanderer, Engine::Component>("DemoWanderer");
    Engine::Register<Startup::DemoBushTremble, Engine::Component>("DemoBushTremble");
    Engine::Register<Startup::DemoBarrierSwitch, Engine::Component>("DemoBarrierSwitch");
}

}  // namespace Zembrin::Bramblewick
