#pragma once

namespace Zembrin::Bramblewick {

// Registers the joysticks, the character's and camera's movement, the
// container and backpacks, bushes and berries, hoovers and the floating texts.
void RegisterHarvestingTypes();

}  // namespace Zembrin::Bramblewick
