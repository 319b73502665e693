/*
 * Loads and unloads scenes so that the ones asked for directly have their dependencies present. A
 * core load runs from LoadCoreScene through LoadRequiredDependentScenes, where
 * DependenciesResolver works out what is missing, to LoadScene and on to ScenesLoader, which moves
 * the link through its states around the asset-loading calls. Unloading takes the core scene
 * first, then whatever the remaining core scenes do not need. All of it works on one shared set of
 * lists that changes between awaits.
 */
#include "framework/scenes/AssetScenesManager.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Scene.h"
#include "engine/objects/World.h"

namespace Zembrin::Tessel::AssetTools::Scenes::Managment {

using Providers::ContainsScene;

Engine::Task<Engine::LoadedScene> ScenesLoader::LoadScene(SceneAssetLink& link,
                                                          bool activateOnLoad) {
    if (!link.IsUnloaded()) {
        throw Engine::InvalidOperation("Scene can not start loading");
    }
    // Marked before the first co_await, so a second call arriving during the wait fails the
    // IsUnloaded check.
    link.MarkAsLoading();
    co_await Engine::AssetLoading::FetchDependencies(link.Reference(), false).Wait();
    auto handle = Engine::AssetLoading::LoadScene(link.Reference(), Engine::SceneLoadMode::Additive,
                                                  activateOnLoad, 100);
    Engine::LoadedScene instance = co_await handle.Wait();
    // Has to follow the wait, because MarkAsLoaded refuses a reference that is not done. The
    // handle is kept in the link for UnloadScene to pass back later.
    link.MarkAsLoaded(handle);
    co_return instance;
}

Engine::Task<> ScenesLoader::UnloadScene(SceneAssetLink& link) {
    if (!link.IsLoaded()) {
        throw Engine::InvalidOperation("Scene can not be unloaded");
    }
    link.MarkAsUnloading();
    co_await Engine::AssetLoading::UnloadScene(link.LastLoadHandle(), true).Wait();
    link.MarkAsUnloaded();
}

namespace {
// `from` minus every scene of the others, first-seen order kept, no duplicates.
std::vector<SceneResource*> Minus(const std::vector<SceneResource*>& from,
                                  const std::vector<const std::vector<SceneResource*>*>& others) {
    std::vector<SceneResource*> result;
    for (SceneResource* s : from) {
        // Starting from the result itself drops repeats: [A, B, A] minus [B] gives [A].
        bool excluded = ContainsScene(result, s);
        for (const auto* other : others) {
            excluded = excluded || ContainsScene(*other, s);
        }
        if (!excluded) {
            result.push_back(s);
        }
    }
    return result;
}
}  // namespace

std::vector<SceneResource*> DependenciesResolver::ResolveRequiredDependencies(
    const std::vector<SceneResource*>& coreScenes) {
    std::vector<SceneResource*> list;
    for (SceneResource* core : coreScenes) {
        for (SceneResource* d : core->GetDependenciesRecurrently()) {
            // Two core scenes may share a dependency; it is listed once, where it was first met.
            if (!ContainsScene(list, d)) {
                list.push_back(d);
            }
        }
    }
    return list;
}

std::vector<SceneResource*> DependenciesResolver::ResolveRequiredUnloadedDependentScenes(
    const std::vector<SceneResource*>& coreScenes,
    const std::vector<SceneResource*>& loadedScenes) {
    // Core scenes are taken out too: one may be a dependency of another, and it must be loaded as
    // core, not as a dependent scene.
    return Minus(ResolveRequiredDependencies(coreScenes), {&coreScenes, &loadedScenes});
}

void DependenciesResolver::ResolveUnneededLoadedDependentScenes(
    const std::vector<SceneResource*>& coreScenes, const std::vector<SceneResource*>& loadedScenes,
    std::vector<SceneResource*>& output) {
    const auto required = ResolveRequiredDependencies(coreScenes);
    // Results are appended, so what the caller already had in output stays. Core scenes count as
    // needed even when no other scene depends on them.
    for (SceneResource* s : Minus(loadedScenes, {&coreScenes, &required})) {
        output.push_back(s);
    }
}

}  // namespace Zembrin::Tessel::AssetTools::Scenes::Managment

namespace Zembrin::Tessel::Core::AssetTools::Scenes {

using Tessel::AssetTools::Scenes::Managment::DependenciesResolver;
using Tessel::AssetTools::Scenes::Managment::ScenesLoader;
using Tessel::AssetTools::Scenes::Providers::ContainsScene;

namespace {
// The lists hold plain pointers that nothing here deletes, so a resource must outlive its stay in
// them.
struct ManagerState {
    std::vector<SceneResource*> loadedScenes;
    // Scenes wanted as core, entered before their load starts; the resolver works from this list.
    std::vector<SceneResource*> coreScenes;
    // Core scenes whose load has finished; the checks for loading and unloading a core scene use
    // this list.
    std::vector<SceneResource*> loadedCoreScenes;
    std::string rememberedInitialScene;
};
// Built on first use and never replaced as an object, so references to it stay valid across
// co_await.
ManagerState& State() {
    static ManagerState state;
    return state;
}
void Erase(std::vector<SceneResource*>& list, const SceneResource* scene) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == scene || (*it)->GetId() == scene->GetId()) {
            list.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            return;
        }
    }
}
Engine::World& RequireWorld() {
    Engine::World* world = Engine::World::Current();
    if (!world) {
        throw Engine::InvalidOperation("No world is running");
    }
    return *world;
}
// Every list holds real scenes only: a missing one is refused at the door.
void RequireScene(const SceneResource* scene) {
    if (!scene) {
        throw Engine::InvalidOperation("No scene resource is given");
    }
}
}  // namespace

void AssetScenesManager::RememberActiveSceneAsInitial() {
    auto& s = State();
    if (!s.rememberedInitialScene.empty()) {
        throw Engine::InvalidOperation("Initial scene is already remembered");
    }
    Engine::World& world = RequireWorld();
    // Asking the world for its active scene would make up an empty one.
    if (world.Scenes().empty()) {
        throw Engine::InvalidOperation("There is no active scene to remember");
    }
    s.rememberedInitialScene = world.DefaultScene()->Name();
}

Engine::Task<> AssetScenesManager::UnloadRememberedInitialScene() {
    if (State().rememberedInitialScene.empty()) {
        throw Engine::InvalidOperation("No initial scene is remembered");
    }
    co_await Engine::AssetLoading::UnloadSceneNamed(State().rememberedInitialScene).Wait();
}

Engine::Task<> AssetScenesManager::LoadCoreScene(SceneResource* scene) {
    RequireScene(scene);
    auto& s = State();
    if (ContainsScene(s.loadedCoreScenes, scene)) {
        throw Engine::InvalidOperation("Core scene is already loaded");
    }
    // Dependencies that cannot be walked are refused before the lists change.
    scene->GetDependenciesRecurrently();
    // Must come before the next call, which reads the core list to find the dependencies to load.
    s.coreScenes.push_back(scene);
    co_await LoadRequiredDependentScenes();
    // Loaded last, so its dependencies are already there when it becomes the default scene.
    co_await LoadScene(scene, true);
}

Engine::Task<> AssetScenesManager::UnloadCoreScene(SceneResource* scene) {
    RequireScene(scene);
    auto& s = State();
    if (!ContainsScene(s.loadedCoreScenes, scene)) {
        throw Engine::InvalidOperation("Core scene is not loaded");
    }
    if (s.loadedCoreScenes.size() == 1) {
        throw Engine::InvalidOperation("Unable to unload only core scene");
    }
    // Taken out before the resolver runs below; otherwise its dependencies would still count as
    // required and stay loaded.
    Erase(s.coreScenes, scene);
    co_await UnloadScene(scene, true);
    co_await UnloadUnneededDependentScenes();
}

Engine::Task<> AssetScenesManager::LoadCoreSceneAsSingle(SceneResource* sceneResource) {
    RequireScene(sceneResource);
    // The new scene is loaded before the others go, since UnloadCoreScene refuses the only core
    // scene. Shared dependencies also stay loaded: with A needing X and B needing X and Y,
    // switching from A to B loads Y and B, then unloads just A.
    co_await LoadCoreScene(sceneResource);
    // A copy, because UnloadCoreScene erases from the original list during the loop.
    const std::vector<SceneResource*> snapshot = State().loadedCoreScenes;
    for (SceneResource* other : snapshot) {
        if (other->GetId() != sceneResource->GetId()) {
            co_await UnloadCoreScene(other);
        }
    }
}

Engine::Task<> AssetScenesManager::LoadScene(SceneResource* scene, bool isCore) {
    RequireScene(scene);
    auto& s = State();
    if (ContainsScene(s.loadedScenes, scene)) {
        throw Engine::InvalidOperation("Scene is already loaded");
    }
    Engine::LoadedScene instance = co_await ScenesLoader::LoadScene(scene->Reference(), true);
    // Listed only after the load succeeded, so a load that throws adds nothing to the loaded
    // lists.
    s.loadedScenes.push_back(scene);
    if (isCore) {
        s.loadedCoreScenes.push_back(scene);
        // Without a scene in the result, the world keeps its present default scene.
        if (Engine::Scene* loaded = instance.GetScene()) {
            RequireWorld().SetDefaultScene(loaded);
        }
    }
}

Engine::Task<> AssetScenesManager::UnloadScene(SceneResource* scene, bool isCore) {
    RequireScene(scene);
    auto& s = State();
    if (!ContainsScene(s.loadedScenes, scene)) {
        throw Engine::InvalidOperation("Scene is not loaded");
    }
    Engine::Log::Message(scene->Name());
    co_await ScenesLoader::UnloadScene(scene->Reference());
    // The scene stays listed until the unload has finished; if that throws, it still counts as
    // loaded.
    Erase(s.loadedScenes, scene);
    if (isCore) {
        Erase(s.loadedCoreScenes, scene);
    }
}

Engine::Task<> AssetScenesManager::LoadRequiredDependentScenes() {
    // The result is a separate vector, so LoadScene can add to the loaded list while the loop
    // runs. Scenes load one at a time in walk order: if A needs B and B needs C, B is loaded
    // before C.
    const auto toLoad = DependenciesResolver::ResolveRequiredUnloadedDependentScenes(
        State().coreScenes, State().loadedScenes);
    for (SceneResource* scene : toLoad) {
        co_await LoadScene(scene, false);
    }
}

Engine::Task<> AssetScenesManager::UnloadUnneededDependentScenes() {
    std::vector<SceneResource*> toUnload;
    DependenciesResolver::ResolveUnneededLoadedDependentScenes(State().coreScenes,
                                                               State().loadedScenes, toUnload);
    // Iterates over its own list, as UnloadScene erases from the loaded one. The order is that in
    // which the scenes were loaded.
    for (SceneResource* scene : toUnload) {
        co_await UnloadScene(scene, false);
    }
}

// This and the getters below return the live data, so copy a list before awaiting a load or unload
// while iterating over it.
const std::vector<SceneResource*>& AssetScenesManager::LoadedScenes() {
    return State().loadedScenes;
}
const std::vector<SceneResource*>& AssetScenesManager::CoreScenes() {
    return State().coreScenes;
}
const std::vector<SceneResource*>& AssetScenesManager::LoadedCoreScenes() {
    return State().loadedCoreScenes;
}
const std::string& AssetScenesManager::RememberedInitialScene() {
    return State().rememberedInitialScene;
}

// Clears only the lists and the remembered name. Nothing is unloaded, and the links keep their
// states.
void AssetScenesManager::Reset() {
    State() = ManagerState{};
}

}  // namespace Zembrin::Tessel::Core::AssetTools::Scenes
