#include "game/RegisterGameTypes.h"

#include "engine/RegisterEngineTypes.h"
#include "framework/backbone/RegisterBackboneTypes.h"
#include "framework/scenes/RegisterSceneTypes.h"
#include "framework/snippets/RegisterSnippetTypes.h"
#include "game/analytics/RegisterAnalyticsTypes.h"
#include "game/buildings/RegisterBuildingTypes.h"
#include "game/harvesting/RegisterHarvestingTypes.h"
#include "game/minions/RegisterMinionTypes.h"
#include "game/outfits/RegisterOutfitTypes.h"
#include "game/screens/RegisterScreenTypes.h"
#include "game/startup/RegisterStartupTypes.h"
#include "game/tutorial/RegisterTutorialTypes.h"

namespace Zembrin::Bramblewick {

// Each folder lists its own kinds; this only calls them.
void RegisterGameTypes() {
    Engine::RegisterEngineTypes();
    Tessel::Backbone::RegisterBackboneTypes();
    Tessel::AssetTools::Scenes::RegisterSceneTypes();
    Tessel::UI::RegisterSnippetTypes();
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
