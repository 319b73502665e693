/*
 * Ties the outfit creators, as assets, and the outfit popup and its blocks, as components, to the
 * name strings by which asset data and scenes ask for them.
 */
#include "game/outfits/RegisterOutfitTypes.h"

#include "engine/assets/Registration.h"
#include "game/outfits/Outfits.h"
#include "game/outfits/OutfitsScreen.h"

namespace Zembrin::Bramblewick {

void RegisterOutfitTypes() {
    Engine::Register<Outfits::Hoovers::HoverOutfitCreator, Engine::Asset>("HoverOutfitCreator");
    Engine::Register<Users::OutfitsComponentCreator, Engine::Asset>("OutfitsComponentCreator");
    Engine::Register<Outfits::OutfitsPopup, Engine::Component>("OutfitsPopup");
    Engine::Register<Outfits::HoverOutfitBlock, Engine::Component>("HoverOutfitBlock");
}

}  // namespace Zembrin::Bramblewick
