/*
 * Ties the type name "SceneResource" to its class, as an engine asset, when RegisterSceneTypes is
 * called.
 */
#include "framework/scenes/RegisterSceneTypes.h"

#include "engine/assets/Registration.h"
#include "framework/scenes/SceneResources.h"

namespace Zembrin::Tessel::AssetTools::Scenes {

void RegisterSceneTypes() {
    Engine::Register<Providers::SceneResource, Engine::Asset>("SceneResource");
}

}  // namespace Zembrin::Tessel::AssetTools::Scenes
