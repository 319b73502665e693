/*
 * Ties the two outfit creator classes, as assets, to the name strings that select them when asset
 * data is loaded.
 */
#include "game/outfits/OutfitTypes.h"

#include "engine/assets/Registration.h"
#include "game/outfits/Outfits.h"

namespace Zembrin::Bramblewick {

void RegisterOutfitTypes() {
    Engine::Register<Outfits::Hoovers::HoverOutfitCreator, Engine::Asset>("HoverOutfitCreator");
    Engine::Register<Users::OutfitsComponentCreator, Engine::Asset>("OutfitsComponentCreator");
}

}  // namespace Zembrin::Bramblewick
