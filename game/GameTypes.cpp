#include "game/GameTypes.h"

#include "engine/assets/ObjectTree.h"
#include "engine/reflection/Registration.h"
#include "framework/backbone/BackboneTypes.h"
#include "game/screens/VibrationSettingsComponent.h"
#include "game/startup/Heartbeat.h"

namespace Zembrin::Bramblewick {

void RegisterGameTypes() {
    Engine::RegisterEngineTypes();
    Tessel::Backbone::RegisterBackboneTypes();
    Engine::Register<Users::VibrationSettings::VibrationSettingsComponentCreator, Engine::Asset>(
        "VibrationSettingsComponentCreator");
    Engine::Register<Zembrin::Bramblewick::Startup::Heartbeat, Engine::Component>("Heartbeat");
}

}  // namespace Zembrin::Bramblewick
