#pragma once

namespace Zembrin::Bramblewick {

// Registers the outfit creators and the outfits component's creator.
void RegisterOutfitTypes();

}  // namespace Zembrin::Bramblewick
