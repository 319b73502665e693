#pragma once

namespace Zembrin::Bramblewick {

// Registers the boot scenes' controllers and the demo island's components.
void RegisterStartupTypes();

}  // namespace Zembrin::Bramblewick
