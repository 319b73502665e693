/*
 * Passes the stat models and both creators to Engine::Register, each as an Engine::Asset under its
 * own class name.
 */
#include "framework/backbone/stats/RegisterStatsTypes.h"

#include "engine/assets/Registration.h"
#include "framework/backbone/stats/Stats.h"

namespace Zembrin::Tessel::Backbone {

void RegisterStatsTypes() {
    using namespace ZembrinGames::Tessel::Stats;
    Engine::Register<FloatStatModel, Engine::Asset>("FloatStatModel");
    Engine::Register<IntStatModel, Engine::Asset>("IntStatModel");
    Engine::Register<UintStatModel, Engine::Asset>("UintStatModel");
    Engine::Register<StatsContainerCreator, Engine::Asset>("StatsContainerCreator");
    // Found through the enclosing Backbone namespace, while the using-directive supplies the four
    // above.
    Engine::Register<Users::Components::StatsComponentCreator, Engine::Asset>(
        "StatsComponentCreator");
}

}  // namespace Zembrin::Tessel::Backbone
