#pragma once

namespace Engine {

// Registers materials and the components that draw for asset and scene files.
void RegisterRenderTypes();

}  // namespace Engine
