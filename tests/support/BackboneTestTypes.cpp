/*
 * Ties the name "TestItemCreator" to its class as an asset kind, beside the game's own.
 */
#include "tests/support/BackboneTestTypes.h"

#include "engine/assets/Registration.h"
#include "game/GameTypes.h"

namespace Testing {

void RegisterBackboneTestTypes() {
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::Register<TestItemCreator, Engine::Asset>("TestItemCreator");
}

}  // namespace Testing
