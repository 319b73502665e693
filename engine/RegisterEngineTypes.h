#pragma once

namespace Engine {

// Registers the engine's own asset and component types, each library's
// through its own function. Call once at start.
void RegisterEngineTypes();

}  // namespace Engine
