/*
 * A provider asset stores one item and raises an argument-free event when an assignment changes
 * it; an assigner component feeds it from a scene. An engine hook reaches AssignIn, which lets
 * only the chosen moment through to Assign; that asks the concrete class for its item and hands it
 * to AssignItem, which checks, compares, stores and raises in that order. Readers either poll
 * Item() or subscribe to ItemChanged().
 */
#pragma once

// Shared assets that hold one current item for whoever asks (a camera, a
// transform, a flag), and the scene components that put their own item into
// one at a chosen moment of their life. Scene things are held weakly: a
// provider never keeps a destroyed object, it reads as empty instead.
#include <cstdint>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/RenderComponents.h"
#include "engine/services/Audio.h"

namespace Zembrin::Tessel::Backbone {

template <class TItem>
class AssetProvider : public Engine::Asset {
public:
    Engine::EventView<> ItemChanged() { return _itemChanged; }

    const TItem& Item() const { return _item; }

    // "Item requirements was not fitted" (invalid operation) for an item the
    // provider refuses; an equal item changes nothing and raises nothing.
    void AssignItem(TItem item) {
        // The check comes before the comparison, so a refused item throws even when it equals the
        // current one, and the old item stays in place.
        if (!CheckItemRequirements(item)) {
            throw Engine::InvalidOperation("Item requirements was not fitted");
        }
        // This is the item type's own ==: for a float, going from 0.0 to -0.0 counts as no change.
        if (item == _item) {
            return;
        }
        // Stored before the raise, because the event carries no value and handlers must read the
        // new one through Item().
        _item = std::move(item);
        _itemChanged.Raise();
    }

    // Loaded: takes the initial item when asked to.
    void OnActivate() override {
        // With an initial item of 5 and a current one of 8, activation puts 5 back and raises the
        // event. With the flag off, the current item is left as it is.
        if (_shouldInitializeItem && !(_item == _initialItem)) {
            AssignItem(_initialItem);
        }
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // Only the starting item and its switch are reflected; what AssignItem stores at run time
        // is not.
        v.Field("_initialItem", self._initialItem);
        v.Field("_shouldInitializeItem", self._shouldInitializeItem);
    }

protected:
    // Runs before _item is replaced, so an override can still compare the candidate with Item().
    virtual bool CheckItemRequirements(const TItem& /*item*/) const { return true; }

private:
    TItem _initialItem{};
    bool _shouldInitializeItem = false;
    TItem _item{};
    Engine::Event<> _itemChanged;
};

class BoolProvider final : public AssetProvider<bool> {
public:
    // The negated value always differs from the current one, so every call raises ItemChanged.
    void Switch() { AssignItem(!Item()); }
};

// Real classes rather than aliases, so that each can be registered under its own name.
class FloatProvider final : public AssetProvider<float> {};
class CameraProvider final : public AssetProvider<Engine::Ref<Engine::Camera>> {};
class TransformProvider final : public AssetProvider<Engine::Ref<Engine::Transform>> {};
class SceneObjectProvider final : public AssetProvider<Engine::Ref<Engine::SceneObject>> {};
class AudioListenerProvider final : public AssetProvider<Engine::Ref<Engine::SoundListener>> {};

// InEnable, InUpdate and InDisable correspond to the OnActivate, OnFrame and OnDeactivate hooks.
enum class AssigningMethod : int32_t {
    InCreate = 0,
    InEnable = 1,
    InStart = 2,
    InUpdate = 3,
    InDisable = 4,
    InDestroy = 5,
};

// Puts its item into its provider at the one moment its method names.
template <class TItem, class TConcreteProvider>
class ProviderAssigner : public Engine::Component {
public:
    // Public, so it can also be called by hand whatever the chosen moment is. An item the provider
    // refuses throws from here too.
    void Assign() {
        if (!_relatedProvider) {
            throw Engine::NullReference("The assigner has no provider to assign to");
        }
        _relatedProvider->AssignItem(GetItem());
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_assigningMethod", self._assigningMethod);
        v.Field("_relatedProvider", self._relatedProvider);
    }

protected:
    virtual TItem GetItem() = 0;

    // A subclass that overrides one of these six hooks has to call the base version, or that
    // moment stops assigning.
    void OnCreate() override { AssignIn(AssigningMethod::InCreate); }
    void OnActivate() override { AssignIn(AssigningMethod::InEnable); }
    void OnStart() override { AssignIn(AssigningMethod::InStart); }
    // Asks for the item every frame, but an unchanged one ends at the provider's equality test and
    // raises nothing.
    void OnFrame() override { AssignIn(AssigningMethod::InUpdate); }
    void OnDeactivate() override { AssignIn(AssigningMethod::InDisable); }
    void OnDestroyed() override { AssignIn(AssigningMethod::InDestroy); }

private:
    // With InStart chosen, OnCreate passes InCreate and nothing happens; OnStart passes InStart
    // and assigns. A missing provider therefore throws only at the chosen moment.
    void AssignIn(AssigningMethod moment) {
        if (_assigningMethod == moment) {
            Assign();
        }
    }

    AssigningMethod _assigningMethod = AssigningMethod::InCreate;
    TConcreteProvider* _relatedProvider = nullptr;
};

class CameraAssigner final : public ProviderAssigner<Engine::Ref<Engine::Camera>, CameraProvider> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // This Reflect hides the base one, so without the call the moment and the provider would
        // not be visited.
        ProviderAssigner::Reflect(self, v);
        v.Field("_relatedCamera", self._relatedCamera);
    }

protected:
    Engine::Ref<Engine::Camera> GetItem() override { return _relatedCamera; }

private:
    Engine::Ref<Engine::Camera> _relatedCamera;
};

// A TransformSyncerForAssetTransform takes its target in OnCreate, so the assignment has to happen
// before that for the syncer to follow it.
class TransformAssigner final
    : public ProviderAssigner<Engine::Ref<Engine::Transform>, TransformProvider> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        ProviderAssigner::Reflect(self, v);
        v.Field("_relatedTransform", self._relatedTransform);
    }

protected:
    Engine::Ref<Engine::Transform> GetItem() override { return _relatedTransform; }

private:
    Engine::Ref<Engine::Transform> _relatedTransform;
};

class SceneObjectAssigner final
    : public ProviderAssigner<Engine::Ref<Engine::SceneObject>, SceneObjectProvider> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        ProviderAssigner::Reflect(self, v);
        v.Field("_relatedSceneObject", self._relatedSceneObject);
    }

protected:
    Engine::Ref<Engine::SceneObject> GetItem() override { return _relatedSceneObject; }

private:
    Engine::Ref<Engine::SceneObject> _relatedSceneObject;
};

class AudioListenerAssigner final
    : public ProviderAssigner<Engine::Ref<Engine::SoundListener>, AudioListenerProvider> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        ProviderAssigner::Reflect(self, v);
        v.Field("_relatedItem", self._relatedItem);
    }

protected:
    Engine::Ref<Engine::SoundListener> GetItem() override { return _relatedItem; }

private:
    Engine::Ref<Engine::SoundListener> _relatedItem;
};

}  // namespace Zembrin::Tessel::Backbone
