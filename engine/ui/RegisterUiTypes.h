#pragma once

namespace Engine {

// Registers the interface components for asset and scene files.
void RegisterUiTypes();

}  // namespace Engine
