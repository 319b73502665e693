#pragma once

namespace Zembrin::Bramblewick {

// The minions' kinds, for the scenes and templates that name them.
void RegisterMinionTypes();

}  // namespace Zembrin::Bramblewick
