#pragma once

namespace Zembrin::Bramblewick {

// Registers the tutorial's steps and the pieces that stage the scene for them.
void RegisterTutorialTypes();

}  // namespace Zembrin::Bramblewick
