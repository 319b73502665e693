#pragma once

namespace Zembrin::Bramblewick {

// Registers the settings and upgrade kinds of the game's screens.
void RegisterScreenTypes();

}  // namespace Zembrin::Bramblewick
