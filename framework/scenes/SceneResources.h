#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetLoading.h"
#include "framework/backbone/Identifiers.h"

namespace Engine {
class FieldCheck;
}

namespace Zembrin::Tessel::AssetTools::Scenes::Providers {

enum class ReferenceState : int32_t {
    Unloaded = 0,
    Unloading = 1,
    Loading = 2,
    Loaded = 3,
    Instantiating = 4,
    Instantiated = 5
};

const char* ToString(ReferenceState state);

// One scene asset as the asset-loading system knows it, and where its load is.
class SceneAssetLink {
public:
    SceneAssetLink() = default;
    explicit SceneAssetLink(Engine::AssetAddress reference) : _reference(std::move(reference)) {}

    Engine::AssetAddress& Reference() { return _reference; }
    const Engine::AssetAddress& Reference() const { return _reference; }
    const Engine::Operation<Engine::LoadedScene>& LastLoadHandle() const { return _lastLoadHandle; }
    ReferenceState State() const { return _state; }

    bool IsUnloading() const { return _state == ReferenceState::Unloading; }
    bool IsUnloaded() const { return _state == ReferenceState::Unloaded; }
    bool IsLoading() const { return _state == ReferenceState::Loading; }
    bool IsLoaded() const { return _state == ReferenceState::Loaded; }
    bool CanStartLoading() const { return _state == ReferenceState::Unloaded; }
    bool CanStartUnloading() const { return _state == ReferenceState::Loaded; }

    // "State duplication. Unable to set <state>" when already in it.
    void CheckStateDuplication(ReferenceState state) const;
    void MarkAsLoading();
    void MarkAsLoaded(Engine::Operation<Engine::LoadedScene> handle);
    void MarkAsUnloading();
    void MarkAsUnloaded();

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_reference", self._reference);
    }

private:
    void RequireReferenceDone() const;

    Engine::AssetAddress _reference;
    Engine::Operation<Engine::LoadedScene> _lastLoadHandle;
    ReferenceState _state = ReferenceState::Unloaded;
};

// A scene and the scenes it needs loaded whenever it is a core scene.
class SceneResource : public Backbone::IdentifiedAsset {
public:
    SceneAssetLink& Reference() { return _reference; }
    const std::vector<SceneResource*>& Dependencies() const { return _dependencies; }

    // Depth first and free of duplicates: each direct dependency, then its
    // own dependencies, in order. The scene itself is not in it. A scene
    // that depends on itself, or an entry that names none, is refused with
    // the file and the field (invalid operation).
    std::vector<SceneResource*> GetDependenciesRecurrently() const;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_reference", self._reference);
        v.Field("_dependencies", self._dependencies);
    }
    // Refuses the file when it names no scene file, or one of another kind,
    // or when its dependencies cannot be walked.
    void CheckFields(Engine::FieldCheck& check) const;

private:
    struct Fault {
        const SceneResource* file;
        std::string field;
        std::string message;
    };
    std::vector<SceneResource*> Walk(std::vector<const SceneResource*>& trail) const;
    std::string Label() const;

    SceneAssetLink _reference;
    std::vector<SceneResource*> _dependencies;
};

// Whether a list holds a scene with the same identifier.
bool ContainsScene(const std::vector<SceneResource*>& list, const SceneResource* scene);

}  // namespace Zembrin::Tessel::AssetTools::Scenes::Providers
