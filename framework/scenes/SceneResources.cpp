/*
 * Guards the load state of a scene link and walks the graph of scene dependencies. A link moves
 * through its MarkAs calls, which throw on a refused step and change the state only after their
 * checks pass. GetDependenciesRecurrently and CheckFields share one recursive Walk, which throws a
 * Fault naming the file and field at fault. The first turns it into an invalid operation, the
 * second into a reported field problem.
 */
#include "framework/scenes/SceneResources.h"

#include "engine/assets/FieldLoader.h"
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
    // Reached by a value outside the enumerators, such as 6 cast to the enum.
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

// Accepted only from Loading, so MarkAsLoading must come first. Handle and state are set after
// both checks, so a refusal leaves the earlier ones in place. The handle stays after unloading
// until the next load replaces it.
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

// A null entry matches only a null scene; two different objects match when their Ids are equal.
bool ContainsScene(const std::vector<SceneResource*>& list, const SceneResource* scene) {
    for (const SceneResource* s : list) {
        if (s == scene || (s && scene && s->GetId() == scene->GetId())) {
            return true;
        }
    }
    return false;
}

std::string SceneResource::Label() const {
    return AssetPath().empty() ? Name() : AssetPath();
}

std::vector<SceneResource*> SceneResource::GetDependenciesRecurrently() const {
    std::vector<const SceneResource*> trail{this};
    try {
        return Walk(trail);
    } catch (const Fault& fault) {
        // Worded as the asset checker words the same file.
        Refuse(fault.file->Label() + ": fields." + fault.field + ": " + fault.message);
    }
}

// The walk keeps the scenes it is inside of: meeting one of them again
// would walk for ever.
std::vector<SceneResource*> SceneResource::Walk(std::vector<const SceneResource*>& trail) const {
    std::vector<SceneResource*> result;
    for (size_t i = 0; i < _dependencies.size(); ++i) {
        SceneResource* d = _dependencies[i];
        if (!d) {
            throw Fault{this, "_dependencies[" + std::to_string(i) + "]",
                        "no scene resource is set"};
        }
        // For A -> B -> C -> B the trail is A, B, C and d is B. The match is at 1, so the message
        // reads "B -> C -> B" and the fault names B, not A.
        for (size_t at = 0; at < trail.size(); ++at) {
            if (trail[at] == d || trail[at]->GetId() == d->GetId()) {
                std::string loop;
                for (size_t k = at; k < trail.size(); ++k) {
                    loop += trail[k]->Label() + " -> ";
                }
                throw Fault{d, "_dependencies",
                            "the scene depends on itself: " + loop + d->Label()};
            }
        }
        // A scene already listed came with its own dependencies, so a second walk would add
        // nothing. When A needs B and C and both need D, the result is B, D, C.
        if (ContainsScene(result, d)) {
            continue;
        }
        result.push_back(d);
        if (!d->Dependencies().empty()) {
            trail.push_back(d);
            for (SceneResource* inner : d->Walk(trail)) {
                if (!ContainsScene(result, inner)) {
                    result.push_back(inner);
                }
            }
            // Without this, a later sibling that also needs d would be mistaken for a loop. A
            // throw skips it, but then the whole trail is dropped.
            trail.pop_back();
        }
    }
    return result;
}

void SceneResource::CheckFields(Engine::FieldCheck& check) const {
    check.ExpectKind("_reference._reference", _reference.Reference().AssetPath(), "Scene",
                     "scene file");
    std::vector<const SceneResource*> trail{this};
    try {
        Walk(trail);
    } catch (const Fault& fault) {
        if (fault.file == this) {
            check.Problem(fault.field, fault.message);
        } else {
            // The fault lies in another file, so this file's own field is blamed and the other
            // file and field go into the text.
            check.Problem("_dependencies", "through " + fault.file->Label() + ": " + fault.field +
                                               ": " + fault.message);
        }
    }
}

}  // namespace Zembrin::Tessel::AssetTools::Scenes::Providers
