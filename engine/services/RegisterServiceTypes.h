#pragma once

namespace Engine {

// Registers the sound source for asset and scene files.
void RegisterServiceTypes();

}  // namespace Engine
