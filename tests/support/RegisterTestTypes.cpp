/*
 * Registers the engine's types first, then the test kinds, each under its base: CoinReward as a
 * Reward, the others as assets or components.
 */
#include "tests/support/RegisterTestTypes.h"

#include "engine/RegisterEngineTypes.h"
#include "engine/assets/Registration.h"

namespace Testing {

void RegisterTestTypes() {
    Engine::RegisterEngineTypes();
    Engine::Register<Coin, Engine::Asset>("Coin");
    Engine::Register<Purse, Engine::Asset>("Purse");
    Engine::Register<CoinReward, Reward>("CoinReward");
    Engine::Register<Pointer, Engine::Component>("Pointer");
    Engine::Register<Receiver, Engine::Component>("Receiver");
}

}  // namespace Testing
