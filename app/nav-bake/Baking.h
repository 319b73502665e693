#pragma once

// The navigation bake: a surface's mesh made ahead of time into the asset
// its `bake` names, and the check that finds a bake older than its scene.
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"

namespace Bramblewick::Tools {

// Bakes every navigation surface of the scene at `scenePath` (under the
// asset folder `root`) into the file its `bake` names; a missing file is
// first made empty so that the scene loads. Adds a line per surface to
// `report`; false when one could not be baked.
bool BakeScene(const std::string& root, const std::string& scenePath, std::string& report);

// The surfaces of the loaded scenes whose bake was made from other
// geometry than the scene's now.
std::vector<Engine::AssetProblem> StaleBakes(Engine::AssetDatabase& database);

}  // namespace Bramblewick::Tools
