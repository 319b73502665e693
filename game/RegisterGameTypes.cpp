/*
 * Fills the engine's type registry for the whole program by calling one registration function
 * after another: the engine's, then the framework's, then those of the game's own folders. It
 * takes no arguments, returns nothing and keeps no state itself.
 */
#include "game/RegisterGameTypes.h"

#include "engine/RegisterEngineTypes.h"
#include "framework/backbone/RegisterBackboneTypes.h"
#include "framework/backbone/components/RegisterComponentTypes.h"
#include "framework/backbone/economics/RegisterEconomicsTypes.h"
#include "framework/backbone/stats/RegisterStatsTypes.h"
#include "framework/scenes/RegisterSceneTypes.h"
#include "framework/snippets/RegisterSnippetTypes.h"
#include "game/analytics/RegisterAnalyticsTypes.h"
#include "game/buildings/RegisterBuildingTypes.h"
#include "game/harvesting/RegisterHarvestingTypes.h"
#include "game/minions/RegisterMinionTypes.h"
#include "game/outfits/RegisterOutfitTypes.h"
#include "game/screens/RegisterScreenTypes.h"
#include "game/shared/RegisterSharedTypes.h"
#include "game/startup/RegisterStartupTypes.h"
#include "game/tutorial/RegisterTutorialTypes.h"

namespace Zembrin::Bramblewick {

// Each folder lists its own kinds; this only calls them.
void RegisterGameTypes() {
    // The engine's kinds come before those built on them: RegisterAnalyticsTypes, for one, names
    // Engine::Component as the base of AnalyticsHelper.
    Engine::RegisterEngineTypes();
    Tessel::Backbone::RegisterBackboneTypes();
    Tessel::Backbone::RegisterEconomicsTypes();
    Tessel::Backbone::RegisterStatsTypes();
    Tessel::Backbone::RegisterComponentTypes();
    Tessel::AssetTools::Scenes::RegisterSceneTypes();
    Tessel::UI::RegisterSnippetTypes();
    // From here on the calls are the game's own. A new folder of kinds needs its call added here.
    RegisterSharedTypes();
    RegisterScreenTypes();
    RegisterStartupTypes();
    RegisterHarvestingTypes();
    RegisterOutfitTypes();
    RegisterAnalyticsTypes();
    RegisterBuildingTypes();
    RegisterMinionTypes();
    RegisterTutorialTypes();
}

}  // namespace Zembrin::Bramblewick
