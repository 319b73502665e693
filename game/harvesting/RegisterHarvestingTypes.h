#pragma once

namespace Zembrin::Bramblewick {

// Registers the joysticks, the character's and camera's movement, the
// container and backpacks, bushes and berries, hoovers, the floating texts,
// the island and its trees.
void RegisterHarvestingTypes();

}  // namespace Zembrin::Bramblewick
