#include "framework/scenes/SceneResources.h"

#include "engine/core/Exceptions.h"

namespace Zembrin::Tessel::AssetTools::Scenes::Providers {

const char* ToString(ReferenceState state) {
    switch (state) {
        case ReferenceState::Unloaded:
            return "Unloaded";
        case ReferenceState::Unloading:
            return "Unloading";
        case ReferenceState::Loading:
            return "Loading";
        case ReferenceState::Loaded:
            return "Loaded";
        case ReferenceState::Instantiating:
            return "Instantiating";
        case ReferenceState::Instantiated:
            return "Instantiated";
    }
    return "Unknown";
}

namespace {
[[noreturn]] void Refuse(const std::string& message) {
    throw Engine::InvalidOperation(message);
}
}  // namespace

void SceneAssetLink::CheckStateDuplication(ReferenceState state) const {
    if (_state == state) {
        Refuse(std::string("State duplication. Unable to set ") + ToString(state));
    }
}

void SceneAssetLink::RequireReferenceDone() const {
    if (!_reference.IsDone()) {
        Refuse("The asset-loading system reports the scene \"" + _reference.AssetPath() +
               "\" as not loaded");
    }
}

void SceneAssetLink::MarkAsLoading() {
    CheckStateDuplication(ReferenceState::Loading);
    if (_state == ReferenceState::Loaded) {
        Refuse("Asset already loaded!");
    }
    _state = ReferenceState::Loading;
}

void SceneAssetLink::MarkAsLoaded(Engine::Operation<Engine::LoadedScene> handle) {
    CheckStateDuplication(ReferenceState::Loaded);
    if (_state != ReferenceState::Loading) {
        Refuse("Asset missed loading state!");
    }
    RequireReferenceDone();
    _lastLoadHandle = std::move(handle);
    _state = ReferenceState::Loaded;
}

void SceneAssetLink::MarkAsUnloading() {
    CheckStateDuplication(ReferenceState::Unloading);
    if (_state != ReferenceState::Loaded) {
        Refuse("Asset can not start unloading!");
    }
    RequireReferenceDone();
    _state = ReferenceState::Unloading;
}

void SceneAssetLink::MarkAsUnloaded() {
    CheckStateDuplication(ReferenceState::Unloaded);
    if (_state == ReferenceState::Unloaded) {
        Refuse("Asset is already unloaded");
    }
    _state = ReferenceState::Unloaded;
}

bool ContainsScene(const std::vector<SceneResource*>& list, const SceneResource* scene) {
    for (const SceneResource* s : list) {
        if (s == scene || (s && scene && s->GetId() == scene->GetId())) {
            return true;
        }
    }
    return false;
}

std::vector<SceneResource*> SceneResource::GetDependenciesRecurrently() const {
    std::vector<SceneResource*> result;
    for (SceneResource* d : _dependencies) {
        if (!d || ContainsScene(result, d)) {
            continue;
        }
        result.push_back(d);
        if (!d->Dependencies().empty()) {
            for (SceneResource* inner : d->GetDependenciesRecurrently()) {
                if (!ContainsScene(result, inner)) {
                    result.push_back(inner);
                }
            }
        }
    }
    return result;
}

}  // namespace Zembrin::Tessel::AssetTools::Scenes::Providers
