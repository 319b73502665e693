#pragma once

#include <string>
#include <vector>

#include "engine/assets/AssetLoading.h"
#include "engine/core/Task.h"
#include "framework/scenes/SceneResources.h"

namespace Zembrin::Tessel::AssetTools::Scenes::Managment {

using Providers::SceneAssetLink;
using Providers::SceneResource;

// Talks to the asset-loading system for one scene asset link.
class ScenesLoader {
public:
    // "Scene can not start loading" unless the link is unloaded.
    static Engine::Task<Engine::LoadedScene> LoadScene(SceneAssetLink& sceneReference,
                                                       bool activateOnLoad);
    // "Scene can not be unloaded" unless the link is loaded.
    static Engine::Task<> UnloadScene(SceneAssetLink& sceneReference);
};

// Which scenes the core scenes need. Scenes are the same when their Ids are.
class DependenciesResolver {
public:
    static std::vector<SceneResource*> ResolveRequiredDependencies(
        const std::vector<SceneResource*>& coreScenes);
    static std::vector<SceneResource*> ResolveRequiredUnloadedDependentScenes(
        const std::vector<SceneResource*>& coreScenes,
        const std::vector<SceneResource*>& loadedScenes);
    static void ResolveUnneededLoadedDependentScenes(
        const std::vector<SceneResource*>& coreScenes,
        const std::vector<SceneResource*>& loadedScenes, std::vector<SceneResource*>& output);
};

}  // namespace Zembrin::Tessel::AssetTools::Scenes::Managment

namespace Zembrin::Tessel::Core::AssetTools::Scenes {

using Tessel::AssetTools::Scenes::Providers::SceneResource;

// The scenes loaded through the framework: the core scenes asked for
// directly and the scenes they depend on. Two hand-overs must not overlap.
class AssetScenesManager {
public:
    static void RememberActiveSceneAsInitial();
    static Engine::Task<> UnloadRememberedInitialScene();

    static Engine::Task<> LoadCoreSceneAsSingle(SceneResource* sceneResource);
    static Engine::Task<> LoadCoreScene(SceneResource* scene);
    static Engine::Task<> UnloadCoreScene(SceneResource* scene);

    static Engine::Task<> LoadScene(SceneResource* scene, bool isCore);
    static Engine::Task<> UnloadScene(SceneResource* scene, bool isCore);
    static Engine::Task<> LoadRequiredDependentScenes();
    static Engine::Task<> UnloadUnneededDependentScenes();

    static const std::vector<SceneResource*>& LoadedScenes();
    static const std::vector<SceneResource*>& CoreScenes();
    static const std::vector<SceneResource*>& LoadedCoreScenes();
    static const std::string& RememberedInitialScene();

    // Forgets everything (a new run of the game, or a test).
    static void Reset();
};

}  // namespace Zembrin::Tessel::Core::AssetTools::Scenes
