#pragma once

namespace Engine {

// Registers the animator and the walk cycle for asset and scene files.
void RegisterAnimationTypes();

}  // namespace Engine
