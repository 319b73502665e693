#include "tests/support/BackboneTestTypes.h"

#include "engine/reflection/Registration.h"
#include "game/GameTypes.h"

namespace Testing {

void RegisterBackboneTestTypes() {
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::Register<TestItemCreator, Engine::Asset>("TestItemCreator");
}

}  // namespace Testing
