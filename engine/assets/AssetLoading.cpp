#include "engine/assets/AssetLoading.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ObjectTree.h"
#include "engine/objects/Scene.h"
#include "engine/objects/World.h"

namespace Engine {

namespace {
AssetLoading* g_loading = nullptr;

World& RequireWorld() {
    World* world = World::Current();
    if (!world) {
        throw InvalidOperationException("No world is running");
    }
    return *world;
}
}  // namespace

Scene* SceneInstance::GetScene() const {
    World* world = World::Current();
    return world ? world->SceneByHandle(_handle) : nullptr;
}

AsyncOperationHandle<NoResult> SceneInstance::ActivateAsync() const {
    const int32_t handle = _handle;
    return AssetLoading::Enqueue<NoResult>([handle] {
        World& world = RequireWorld();
        Scene* scene = world.SceneByHandle(handle);
        if (!scene) {
            throw InvalidOperationException("The scene to activate is not loaded");
        }
        world.ActivateScene(scene);
        return NoResult{};
    });
}

AssetLoading::AssetLoading() : _previous(g_loading) {
    g_loading = this;
}

// Flows still waiting on a queued job resume with TaskCanceledException and
// unwind; left suspended, their frames would never be freed.
AssetLoading::~AssetLoading() {
    std::vector<Job> jobs;
    jobs.swap(_queue);
    for (auto& job : jobs) {
        job.cancel();
    }
    g_loading = _previous;
}

AssetLoading& AssetLoading::Require() {
    if (!g_loading) {
        throw InvalidOperationException("The asset-loading system is not running");
    }
    return *g_loading;
}

void AssetLoading::BeginFrame() {
    if (_queue.empty()) {
        return;
    }
    // What is asked for while these run waits for the next frame.
    std::vector<Job> jobs;
    jobs.swap(_queue);
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
    });
    for (auto& job : jobs) {
        job.run();
    }
}

AsyncOperationHandle<Asset*> AssetLoading::LoadAssetAsyncInto(AssetReference& reference) {
    auto handle = LoadAssetAsync(reference.AssetPath());
    reference._operation = handle.State();
    return handle;
}

AsyncOperationHandle<Asset*> AssetLoading::LoadAssetAsync(const std::string& path) {
    return Enqueue<Asset*>([path] { return AssetDatabase::Require().Load(path); });
}

AsyncOperationHandle<NoResult> AssetLoading::DownloadDependenciesAsync(
    const AssetReference& reference, bool autoReleaseHandle) {
    const std::string path = reference.AssetPath();
    auto handle = Enqueue<NoResult>([path] {
        AssetDatabase::Require().Load(path);
        return NoResult{};
    });
    if (autoReleaseHandle) {
        auto state = handle.State();
        auto release = [](std::shared_ptr<Detail::TypedOperationState<NoResult>> s) -> Task<> {
            co_await s->completed;
            s->released = true;
        };
        release(state).Forget();
    }
    return handle;
}

AsyncOperationHandle<SceneInstance> AssetLoading::LoadSceneAsync(AssetReference& reference,
                                                                 LoadSceneMode mode,
                                                                 bool activateOnLoad,
                                                                 int priority) {
    const std::string path = reference.AssetPath();
    auto handle = Enqueue<SceneInstance>(
        [path, mode, activateOnLoad] {
            auto* asset = AssetDatabase::Require().Load<SceneAsset>(path);
            World& world = RequireWorld();
            if (mode == LoadSceneMode::Single) {
                for (Scene* scene : world.Scenes()) {
                    world.DestroyScene(scene);
                }
            }
            Scene* scene = asset->Instantiate(world, activateOnLoad);
            return SceneInstance(scene->Handle());
        },
        priority);
    reference._operation = handle.State();
    return handle;
}

AsyncOperationHandle<SceneInstance> AssetLoading::UnloadSceneAsync(
    AsyncOperationHandle<SceneInstance> loadHandle, bool autoReleaseHandle) {
    return Enqueue<SceneInstance>([loadHandle, autoReleaseHandle]() mutable {
        if (!loadHandle.IsValid() || !loadHandle.IsDone() ||
            loadHandle.Status() != AsyncOperationStatus::Succeeded) {
            throw InvalidOperationException("The scene's load handle is not valid");
        }
        SceneInstance instance = loadHandle.Result();
        World& world = RequireWorld();
        Scene* scene = world.SceneByHandle(instance.Handle());
        if (!scene) {
            throw InvalidOperationException("The scene is not loaded");
        }
        world.DestroyScene(scene);
        if (autoReleaseHandle) {
            loadHandle.Release();
        }
        return instance;
    });
}

AsyncOperationHandle<NoResult> AssetLoading::UnloadSceneByNameAsync(const std::string& name) {
    return Enqueue<NoResult>([name] {
        World& world = RequireWorld();
        Scene* scene = world.FindScene(name);
        if (!scene) {
            throw InvalidOperationException("No loaded scene is named \"" + name + "\"");
        }
        world.DestroyScene(scene);
        return NoResult{};
    });
}

}  // namespace Engine
