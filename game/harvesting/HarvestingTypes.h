#pragma once

namespace Zembrin::Bramblewick {

// Registers the joysticks and the character's and camera's movement.
void RegisterHarvestingTypes();

}  // namespace Zembrin::Bramblewick
