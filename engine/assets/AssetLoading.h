#pragma once

// The asset-loading system: assets and scenes loaded by reference through
// operations that always finish in a later frame, never inside the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace Engine {

class Asset;
class Scene;

enum class OperationStatus : int32_t { None = 0, Succeeded = 1, Failed = 2 };

namespace Detail {
struct OperationState {
    bool done = false;
    bool released = false;
    OperationStatus status = OperationStatus::None;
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
class Operation {
public:
    Operation() = default;
    explicit Operation(std::shared_ptr<Detail::TypedOperationState<T>> state)
        : _state(std::move(state)) {}

    bool IsValid() const { return _state && !_state->released; }
    bool IsDone() const { return _state && _state->done; }
    OperationStatus Status() const { return _state ? _state->status : OperationStatus::None; }
    const std::string& Error() const {
        static const std::string none;
        return _state ? _state->error : none;
    }
    // The result once succeeded; InvalidOperation before or after a failure.
    const T& Result() const {
        if (!_state || !_state->result) {
            throw InvalidOperation("The operation has no result");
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
            throw InvalidOperation("An empty operation handle was awaited");
        }
        co_await state->completed;
        if (state->status != OperationStatus::Succeeded) {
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
class LoadedScene {
public:
    LoadedScene() = default;
    explicit LoadedScene(int32_t handle) : _handle(handle) {}
    // The scene, or null once it is unloaded.
    Scene* GetScene() const;
    int32_t Handle() const { return _handle; }
    // Makes a scene loaded without activation live, in a later frame.
    Operation<NoResult> Activate() const;

private:
    int32_t _handle = 0;
};

// A reference to an asset by its path under the asset folder, as asset
// files write it. Its completion flag follows the last operation started
// through the reference itself.
class AssetAddress {
public:
    AssetAddress() = default;
    explicit AssetAddress(std::string path) : _path(std::move(path)) {}

    const std::string& AssetPath() const { return _path; }
    bool IsSet() const { return !_path.empty(); }
    // Whether the operation last started through this reference has finished.
    bool IsDone() const { return _operation && _operation->done; }

    std::string& SerializedValue() { return _path; }
    const std::string& SerializedValue() const { return _path; }

    bool operator==(const AssetAddress& other) const { return _path == other._path; }

private:
    friend class AssetLoading;
    std::string _path;
    std::shared_ptr<Detail::OperationState> _operation;
};

enum class SceneLoadMode : int32_t { Replace = 0, Additive = 1 };

// Runs the queued operations at the start of the next frame, the most urgent
// (highest priority) first. While it lives it is the current system.
class AssetLoading final {
public:
    AssetLoading();
    ~AssetLoading();
    static AssetLoading& Require();

    template <class T>
    static Operation<T*> LoadAsset(AssetAddress& reference);
    static Operation<Asset*> LoadAsset(const std::string& path);
    // Loads what the reference needs (the asset and everything it names) so
    // that a later load is quick; the handle is released when done only if asked.
    static Operation<NoResult> FetchDependencies(const AssetAddress& reference,
                                                 bool autoReleaseHandle);
    static Operation<LoadedScene> LoadScene(AssetAddress& reference, SceneLoadMode mode,
                                            bool activateOnLoad, int priority);
    // Unloads a scene through the handle of its load, releasing that handle.
    static Operation<LoadedScene> UnloadScene(Operation<LoadedScene> loadHandle,
                                              bool autoReleaseHandle = true);
    // Unloads a scene by its name.
    static Operation<NoResult> UnloadSceneNamed(const std::string& name);

    template <class T>
    static Operation<T> Enqueue(std::function<T()> work, int priority = 0);

    // Runs what was queued before this frame.
    void RunQueued();
    size_t PendingCount() const { return _queue.size(); }

private:
    struct Job {
        int priority;
        uint64_t order;
        std::function<void()> run;
        std::function<void()> cancel;  // the system goes before the job ran
    };
    static Operation<Asset*> LoadAssetInto(AssetAddress& reference);

    std::vector<Job> _queue;
    uint64_t _order = 0;
    AssetLoading* _previous = nullptr;
};

template <class T>
Operation<T> AssetLoading::Enqueue(std::function<T()> work, int priority) {
    auto state = std::make_shared<Detail::TypedOperationState<T>>();
    auto& self = Require();
    self._queue.push_back({priority, self._order++,
                           [state, work = std::move(work)] {
                               try {
                                   state->result.emplace(work());
                                   state->status = OperationStatus::Succeeded;
                               } catch (const std::exception& e) {
                                   state->status = OperationStatus::Failed;
                                   state->error = e.what();
                               }
                               state->done = true;
                               state->completed.TryComplete();
                           },
                           [state] {
                               state->status = OperationStatus::Failed;
                               state->error = "The asset-loading system stopped";
                               state->done = true;
                               state->completed.TryCancel();
                           }});
    return Operation<T>(state);
}

template <class T>
Operation<T*> AssetLoading::LoadAsset(AssetAddress& reference) {
    auto untyped = LoadAssetInto(reference);
    auto typed = std::make_shared<Detail::TypedOperationState<T*>>();
    // Chained on the untyped load: finishes in the same later frame.
    auto chain = [](Operation<Asset*> from,
                    std::shared_ptr<Detail::TypedOperationState<T*>> to) -> Task<> {
        try {
            Asset* asset = co_await from.Wait();
            T* cast = dynamic_cast<T*>(asset);
            if (!cast) {
                throw InvalidCast("The asset is not of the type asked for");
            }
            to->result.emplace(cast);
            to->status = OperationStatus::Succeeded;
        } catch (const FlowCancelled& e) {
            to->status = OperationStatus::Failed;
            to->error = e.what();
            to->done = true;
            to->completed.TryCancel();
            co_return;
        } catch (const std::exception& e) {
            to->status = OperationStatus::Failed;
            to->error = e.what();
        }
        to->done = true;
        to->completed.TryComplete();
    };
    chain(untyped, typed).Forget();  // the typed operation's state is all it touches
    reference._operation = typed;
    return Operation<T*>(typed);
}

}  // namespace Engine
