#pragma once

namespace Zembrin::Bramblewick {

// Registers what several folders share: the floating labels, the interface
// sounds, the popup guide and the vibration setting.
void RegisterSharedTypes();

}  // namespace Zembrin::Bramblewick
