/*
 * Runs the registration functions of the engine, the framework and the game's folders in one fixed
 * sequence, so that a single call makes their types known.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "framework/backbone/BackboneTypes.h"
#include "framework/scenes/SceneTypes.h"
#include "framework/snippets/SnippetTypes.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/buildings/BuildingTypes.h"
#include "game/harvesting/HarvestingTypes.h"
#include "game/minions/MinionTypes.h"
#include "game/outfits/OutfitTypes.h"
#include "game/screens/ScreenTypes.h"
#include "game/startup/StartupTypes.h"
#include "game/tutorial/TutorialTypes.h"

namespace Zembrin::Bramblewick {

// Each folder lists its own kinds; this only calls them.
void RegisterGameTypes() {
    // The engine goes first because later types build on its classes: AnalyticsHelper, for one, is
    // registered with Engine::Component as its base.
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
