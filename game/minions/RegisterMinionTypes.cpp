/*
 * Ties the class MinionController, as a component, to the name string by which asset data asks for
 * it.
 */
#include "game/minions/RegisterMinionTypes.h"

#include "engine/assets/Registration.h"
#include "game/minions/Minions.h"

namespace Zembrin::Bramblewick {

void RegisterMinionTypes() {
    using namespace Harvesting::Minion;
    Engine::Register<MinionController, Engine::Component>("MinionController");
}

}  // namespace Zembrin::Bramblewick
