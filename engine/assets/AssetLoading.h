#pragma once

// The asset-loading system: assets and scenes loaded by reference through
// operations that always finish in a later frame, never inside the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Task.h"

namespace Engine {

class Asset;
class Scene;

enum class AsyncOperationStatus : int32_t { None = 0, Succeeded = 1, Failed = 2 };

namespace Detail {
struct OperationState {
    bool done = false;
    bool released = false;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    std::string error;
    CompletionSource<> completed;
};
template <class T>
struct TypedOperationState : OperationState {
    std::optional<T> result;
};
}  // namespace Detail

// A handle to one operation of the asset-loading system.
template <class T>
class AsyncOperationHandle {
public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<Detail::TypedOperationState<T>> state)
        : _state(std::move(state)) {}

    bool IsValid() const { return _state && !_state->released; }
    bool IsDone() const { return _state && _state->done; }
    AsyncOperationStatus Status() const {
        return _state ? _state->status : AsyncOperationStatus::None;
    }
    const std::string& Error() const {
        static const std::string none;
        return _state ? _state->error : none;
    }
    // The result once succeeded; InvalidOperationException before or after a failure.
    const T& Result() const {
        if (!_state || !_state->result) {
            throw InvalidOperationException("The operation has no result");
        }
        return *_state->result;
    }
    void Release() {
        if (_state) {
            _state->released = true;
        }
    }

    // Waits for the operation; its result, or an Engine::Exception with its error.
    Task<T> Wait() const {
        auto state = _state;
        if (!state) {
            throw InvalidOperationException("An empty operation handle was awaited");
        }
        co_await state->completed;
        if (state->status != AsyncOperationStatus::Succeeded) {
            throw Exception(state->error);
        }
        co_return *state->result;
    }

    const std::shared_ptr<Detail::TypedOperationState<T>>& State() const { return _state; }

private:
    std::shared_ptr<Detail::TypedOperationState<T>> _state;
};

struct NoResult {};

// A scene that the asset-loading system loaded.
class SceneInstance {
public:
    SceneInstance() = default;
    explicit SceneInstance(int32_t handle) : _handle(handle) {}
    // The scene, or null once it is unloaded.
    Scene* GetScene() const;
    int32_t Handle() const { return _handle; }
    // Makes a scene loaded without activation live, in a later frame.
    AsyncOperationHandle<NoResult> ActivateAsync() const;

private:
    int32_t _handle = 0;
};

// A reference to an asset by its path under the asset folder, as asset
// files write it. Its completion flag follows the last operation started
// through the reference itself.
class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string path) : _path(std::move(path)) {}

    const std::string& AssetPath() const { return _path; }
    bool RuntimeKeyIsValid() const { return !_path.empty(); }
    // Whether the operation last started through this reference has finished.
    bool IsDone() const { return _operation && _operation->done; }

    std::string& SerializedValue() { return _path; }

    bool operator==(const AssetReference& other) const { return _path == other._path; }

private:
    friend class AssetLoading;
    std::string _path;
    std::shared_ptr<Detail::OperationState> _operation;
};

enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

// Runs the queued operations at the start of the next frame, the most urgent
// (highest priority) first. While it lives it is the current system.
class AssetLoading final : public IFrameSystem {
public:
    AssetLoading();
    ~AssetLoading() override;
    static AssetLoading& Require();

    template <class T>
    static AsyncOperationHandle<T*> LoadAssetAsync(AssetReference& reference);
    static AsyncOperationHandle<Asset*> LoadAssetAsync(const std::string& path);
    // Loads what the reference needs (the asset and everything it names) so
    // that a later load is quick; the handle is released when done only if asked.
    static AsyncOperationHandle<NoResult> DownloadDependenciesAsync(const AssetReference& reference,
                                                                    bool autoReleaseHandle);
    static AsyncOperationHandle<SceneInstance> LoadSceneAsync(AssetReference& reference,
                                                              LoadSceneMode mode,
                                                              bool activateOnLoad, int priority);
    // Unloads a scene through the handle of its load, releasing that handle.
    static AsyncOperationHandle<SceneInstance> UnloadSceneAsync(
        AsyncOperationHandle<SceneInstance> loadHandle, bool autoReleaseHandle = true);
    // Unloads a scene by its name.
    static AsyncOperationHandle<NoResult> UnloadSceneByNameAsync(const std::string& name);

    template <class T>
    static AsyncOperationHandle<T> Enqueue(std::function<T()> work, int priority = 0);

    void BeginFrame() override;
    size_t PendingCount() const { return _queue.size(); }

private:
    struct Job {
        int priority;
        uint64_t order;
        std::function<void()> run;
        std::function<void()> cancel;  // the system goes before the job ran
    };
    static AsyncOperationHandle<Asset*> LoadAssetAsyncInto(AssetReference& reference);

    std::vector<Job> _queue;
    uint64_t _order = 0;
    AssetLoading* _previous = nullptr;
};

template <class T>
AsyncOperationHandle<T> AssetLoading::Enqueue(std::function<T()> work, int priority) {
    auto state = std::make_shared<Detail::TypedOperationState<T>>();
    auto& self = Require();
    self._queue.push_back({priority, self._order++,
                           [state, work = std::move(work)] {
                               try {
                                   state->result.emplace(work());
                                   state->status = AsyncOperationStatus::Succeeded;
                               } catch (const std::exception& e) {
                                   state->status = AsyncOperationStatus::Failed;
                                   state->error = e.what();
                               }
                               state->done = true;
                               state->completed.TrySetResult();
                           },
                           [state] {
                               state->status = AsyncOperationStatus::Failed;
                               state->error = "The asset-loading system stopped";
                               state->done = true;
                               state->completed.TrySetCanceled();
                           }});
    return AsyncOperationHandle<T>(state);
}

template <class T>
AsyncOperationHandle<T*> AssetLoading::LoadAssetAsync(AssetReference& reference) {
    auto untyped = LoadAssetAsyncInto(reference);
    auto typed = std::make_shared<Detail::TypedOperationState<T*>>();
    // Chained on the untyped load: finishes in the same later frame.
    auto chain = [](AsyncOperationHandle<Asset*> from,
                    std::shared_ptr<Detail::TypedOperationState<T*>> to) -> Task<> {
        try {
            Asset* asset = co_await from.Wait();
            T* cast = dynamic_cast<T*>(asset);
            if (!cast) {
                throw InvalidCastException("The asset is not of the type asked for");
            }
            to->result.emplace(cast);
            to->status = AsyncOperationStatus::Succeeded;
        } catch (const TaskCanceledException& e) {
            to->status = AsyncOperationStatus::Failed;
            to->error = e.what();
            to->done = true;
            to->completed.TrySetCanceled();
            co_return;
        } catch (const std::exception& e) {
            to->status = AsyncOperationStatus::Failed;
            to->error = e.what();
        }
        to->done = true;
        to->completed.TrySetResult();
    };
    chain(untyped, typed).Forget();
    reference._operation = typed;
    return AsyncOperationHandle<T*>(typed);
}

}  // namespace Engine
