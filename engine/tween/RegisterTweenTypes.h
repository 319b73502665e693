#pragma once

namespace Engine {

// Registers the idle motion component for asset and scene files.
void RegisterTweenTypes();

}  // namespace Engine
