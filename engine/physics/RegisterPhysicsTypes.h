#pragma once

namespace Engine {

// Registers the trigger volumes for asset and scene files.
void RegisterPhysicsTypes();

}  // namespace Engine
