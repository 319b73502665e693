/*
 * Makes the fixed and floating joysticks and the character and camera movement controllers known
 * to the engine as components, each registered under a string that matches its class name.
 */
#include "game/harvesting/HarvestingTypes.h"

#include "engine/assets/Registration.h"
#include "game/harvesting/Joystick.h"
#include "game/harvesting/Movement.h"

namespace Zembrin::Bramblewick {

void RegisterHarvestingTypes() {
    using namespace Harvesting;
    Engine::Register<FixedJoystick, Engine::Component>("FixedJoystick");
    Engine::Register<FloatingJoystick, Engine::Component>("FloatingJoystick");
    Engine::Register<CharacterMovementController, Engine::Component>("CharacterMovementController");
    Engine::Register<CameraMovementController, Engine::Component>("CameraMovementController");
}

}  // namespace Zembrin::Bramblewick
