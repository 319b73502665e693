#pragma once

namespace Engine {

// Registers the asset kinds that hold object trees: templates and scenes for asset and scene files.
void RegisterAssetTypes();

}  // namespace Engine
