#pragma once

namespace Engine {

// Registers the navigation surface, obstacle and agent for asset and scene files.
void RegisterNavigationTypes();

}  // namespace Engine
