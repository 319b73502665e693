#pragma once

namespace Zembrin::Bramblewick {

// Registers every asset and component type that the game's files may name
// (the engine's own included). Call once before loading assets.
void RegisterGameTypes();

}  // namespace Zembrin::Bramblewick
