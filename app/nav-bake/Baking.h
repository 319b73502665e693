#pragma once

// The navigation bake: a surface's mesh made ahead of time into the asset
// its `bake` names, and the check that finds a bake older than its scene or
// one that cannot make its mesh.
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"

namespace Bramblewick::Tools {

// Bakes every navigation surface of the scene at `scenePath` (under the
// asset folder `root`) into the file its `bake` names; a missing file is
// first made empty so that the scene loads. Adds a line per surface to
// `report`; false when one could not be baked.
bool BakeScene(const std::string& root, const std::string& scenePath, std::string& report);

// The bakes of the loaded scenes' surfaces that the game would not load:
// one made from other geometry than the scene's now (named with the
// scene's field), and one whose numbers or tiles do not fit its surface
// (named with the bake's own file and field).
std::vector<Engine::AssetProblem> BakeProblems(Engine::AssetDatabase& database);

}  // namespace Bramblewick::Tools
