/*
 * Queues asset and scene work to run later, so a caller holds its Operation before any of the work
 * has begun. The static methods wrap the work in a closure for Enqueue; RunQueued runs the jobs,
 * and each leaves its result or error in the state it shares with the Operation. The closures hold
 * copies of paths and handles and look up the world and the database only when they run, since
 * either may have changed by then.
 */
#include "engine/assets/AssetLoading.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneAsset.h"
#include "engine/objects/Scene.h"
#include "engine/objects/World.h"

namespace Engine {

namespace {
AssetLoading* g_loading = nullptr;

World& RequireWorld() {
    World* world = World::Current();
    if (!world) {
        throw InvalidOperation("No world is running");
    }
    return *world;
}
}  // namespace

Scene* LoadedScene::GetScene() const {
    World* world = World::Current();
    return world ? world->SceneByHandle(_handle) : nullptr;
}

Operation<NoResult> LoadedScene::Activate() const {
    // The handle is copied out because this LoadedScene may be gone before the job runs.
    const int32_t handle = _handle;
    return AssetLoading::Enqueue<NoResult>([handle] {
        World& world = RequireWorld();
        Scene* scene = world.SceneByHandle(handle);
        if (!scene) {
            throw InvalidOperation("The scene to activate is not loaded");
        }
        world.ActivateScene(scene);
        return NoResult{};
    });
}

AssetLoading::AssetLoading() : _previous(g_loading) {
    g_loading = this;
}

// Flows still waiting on a queued job resume with FlowCancelled and
// unwind; left suspended, their frames would never be freed.
AssetLoading::~AssetLoading() {
    std::vector<Job> jobs;
    // Emptied first, so that a flow that queues more work as it unwinds adds to _queue, not to the
    // vector being walked.
    jobs.swap(_queue);
    for (auto& job : jobs) {
        job.cancel();
    }
    g_loading = _previous;
}

AssetLoading& AssetLoading::Require() {
    if (!g_loading) {
        throw InvalidOperation("The asset-loading system is not running");
    }
    return *g_loading;
}

void AssetLoading::RunQueued() {
    if (_queue.empty()) {
        return;
    }
    // What is asked for while these run waits for the next frame.
    std::vector<Job> jobs;
    jobs.swap(_queue);
    // Jobs queued with priorities 0, 5, 0 run as second, first, third.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
    });
    for (auto& job : jobs) {
        job.run();
    }
}

Operation<Asset*> AssetLoading::LoadAssetInto(AssetAddress& reference) {
    auto handle = LoadAsset(reference.AssetPath());
    // The typed LoadAsset then replaces this with its own state, so that IsDone covers the cast as
    // well.
    reference._operation = handle.State();
    return handle;
}

Operation<Asset*> AssetLoading::LoadAsset(const std::string& path) {
    return Enqueue<Asset*>([path] { return AssetDatabase::Require().Load(path); });
}

Operation<NoResult> AssetLoading::FetchDependencies(const AssetAddress& reference,
                                                    bool autoReleaseHandle) {
    const std::string path = reference.AssetPath();
    auto handle = Enqueue<NoResult>([path] {
        AssetDatabase::Require().Load(path);
        return NoResult{};
    });
    if (autoReleaseHandle) {
        auto state = handle.State();
        // The state is a parameter because a coroutine keeps its parameters in its frame, while
        // captures would die with the lambda object at the end of this block. A failed load
        // completes too, so it is released as well.
        auto release = [](std::shared_ptr<Detail::TypedOperationState<NoResult>> s) -> Task<> {
            co_await s->completed;
            s->released = true;
        };
        release(state).Forget();  // owned by the operation's state, not by any object
    }
    return handle;
}

Operation<LoadedScene> AssetLoading::LoadScene(AssetAddress& reference, SceneLoadMode mode,
                                               bool activateOnLoad, int priority) {
    const std::string path = reference.AssetPath();
    auto handle = Enqueue<LoadedScene>(
        [path, mode, activateOnLoad] {
            // The asset is loaded before any scene is destroyed, so a missing or bad file fails
            // the operation and leaves the running scenes in place.
            auto* asset = AssetDatabase::Require().Load<SceneAsset>(path);
            World& world = RequireWorld();
            if (mode == SceneLoadMode::Replace) {
                for (Scene* scene : world.Scenes()) {
                    world.DestroyScene(scene);
                }
            }
            Scene* scene = asset->Clone(world, activateOnLoad);
            return LoadedScene(scene->Handle());
        },
        priority);
    reference._operation = handle.State();
    return handle;
}

Operation<LoadedScene> AssetLoading::UnloadScene(Operation<LoadedScene> loadHandle,
                                                 bool autoReleaseHandle) {
    return Enqueue<LoadedScene>([loadHandle, autoReleaseHandle]() mutable {
        // Checked when the job runs, not at the call. A load queued at priority 0 can be unloaded
        // in the same frame, as it runs first; a load at priority -1 would run after this job,
        // which would then fail.
        if (!loadHandle.IsValid() || !loadHandle.IsDone() ||
            loadHandle.Status() != OperationStatus::Succeeded) {
            throw InvalidOperation("The scene's load handle is not valid");
        }
        LoadedScene instance = loadHandle.Result();
        World& world = RequireWorld();
        Scene* scene = world.SceneByHandle(instance.Handle());
        if (!scene) {
            throw InvalidOperation("The scene is not loaded");
        }
        world.DestroyScene(scene);
        if (autoReleaseHandle) {
            // Copies of a handle share one state, so this makes the caller's copy invalid too, and
            // a second unload through it fails.
            loadHandle.Release();
        }
        return instance;
    });
}

Operation<NoResult> AssetLoading::UnloadSceneNamed(const std::string& name) {
    return Enqueue<NoResult>([name] {
        World& world = RequireWorld();
        Scene* scene = world.FindScene(name);
        if (!scene) {
            throw InvalidOperation("No loaded scene is named \"" + name + "\"");
        }
        world.DestroyScene(scene);
        return NoResult{};
    });
}

}  // namespace Engine
