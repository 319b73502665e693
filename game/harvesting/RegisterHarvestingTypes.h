#pragma once

namespace Zembrin::Bramblewick {

// Registers the joysticks, the character's and camera's movement, the
// container and its bar, backpacks, bushes and berries, hoovers,
// the island and its trees.
void RegisterHarvestingTypes();

}  // namespace Zembrin::Bramblewick
