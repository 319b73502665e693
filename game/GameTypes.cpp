#include "game/GameTypes.h"

#include "engine/assets/ObjectTree.h"
#include "engine/reflection/Registration.h"
#include "game/startup/Heartbeat.h"

namespace Zembrin::Bramblewick {

void RegisterGameTypes() {
    Engine::RegisterEngineTypes();
    Engine::Register<Zembrin::Bramblewick::Startup::Heartbeat, Engine::Component>("Heartbeat");
}

}  // namespace Zembrin::Bramblewick
