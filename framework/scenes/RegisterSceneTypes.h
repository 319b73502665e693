#pragma once

namespace Zembrin::Tessel::AssetTools::Scenes {

// Registers the scene resources for asset files.
void RegisterSceneTypes();

}  // namespace Zembrin::Tessel::AssetTools::Scenes
