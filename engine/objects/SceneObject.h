#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/objects/Component.h"
#include "engine/objects/Object.h"

namespace Engine {

class Scene;
class Transform;

// A scene object: a name, an active flag, a Transform and components. It
// owns its children; a root object is owned by its scene. An object outside
// every scene (a template's prototype) never runs any lifecycle hook.
class SceneObject final : public Object {
public:
    // A new active object under `parent`, or at the root of the active scene.
    static SceneObject* Create(std::string name, Transform* parent = nullptr);
    // A new object at the root of `scene`.
    static SceneObject* CreateIn(Scene* scene, std::string name);
    // A new object that belongs to nothing yet; the caller owns it.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name);

    ~SceneObject() override;

    Transform* GetTransform() const { return _transform; }
    Scene* GetScene() const;
    SceneObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }

    bool IsActive() const { return _active; }
    bool IsActiveInTree() const { return _activeInTree; }
    void SetActive(bool active);

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        // The last few types asked for are remembered, found or not, until
        // the components change: walks that ask every frame do not search.
        const std::type_info* type = &typeid(T);
        for (const Found& f : _found) {
            if (f.type == type) {
                return static_cast<T*>(f.component);
            }
        }
        T* result = nullptr;
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
                result = t;
                break;
            }
        }
        _found[_nextFound] = {type, const_cast<void*>(static_cast<const void*>(result))};
        _nextFound = (_nextFound + 1) % kFound;
        return result;
    }

    // Depth first from this object, children in order.
    template <class T>
    T* FindInTree(bool includeInactive = false) const {
        if (!includeInactive && !_activeInTree && IsLive()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : _children) {
            if (T* found = child->FindInTree<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> FindAllInTree(bool includeInactive = false) const {
        std::vector<T*> result;
        CollectInChildren(result, includeInactive);
        return result;
    }

    // A descendant by a path of names, "Bridge/Barrier".
    SceneObject* Find(std::string_view path) const;
    // This object's path from the top of its tree, "Island/Bridge/Barrier".
    std::string Path() const;

    // In a scene that is live (activated).
    bool IsLive() const;

    // A few of its components picked out by a caller's rule, which is called
    // for each live component in list order. The picks are kept until the
    // component list changes, so a walk that visits every object each frame
    // does not search; the rule is the key, one rule's picks kept at a time.
    using ComponentSlots = std::array<Component*, 6>;
    using SlotRule = void (*)(Component& component, ComponentSlots& slots);
    const ComponentSlots& PickedComponents(SlotRule rule) const {
        if (_pickedBy != rule) {
            Pick(rule);
        }
        return _picked;
    }

private:
    void ComponentsChanged() {
        _pickedBy = nullptr;
        _found = {};
    }
    void Pick(SlotRule rule) const;
    mutable ComponentSlots _picked{};
    mutable SlotRule _pickedBy = nullptr;
    struct Found {
        const std::type_info* type = nullptr;
        void* component = nullptr;
    };
    static constexpr size_t kFound = 4;
    mutable std::array<Found, kFound> _found{};
    mutable size_t _nextFound = 0;

    friend class Component;
    friend class ObjectCloner;
    friend class Scene;
    friend class Transform;
    friend class World;

    explicit SceneObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInTree && IsLive()) {
            return;
        }
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
                out.push_back(t);
            }
        }
        for (const auto& child : _children) {
            child->CollectInChildren(out, includeInactive);
        }
    }

    void DestroySelf() override;
    // Takes this object out of its parent or scene; the caller gets ownership.
    std::unique_ptr<SceneObject> Detach();
    void AttachTo(SceneObject* parent, std::unique_ptr<SceneObject> self);
    void SetSceneRecursive(Scene* scene);

    std::vector<std::unique_ptr<Component>> _components;  // [0] is the Transform
    std::vector<std::unique_ptr<SceneObject>> _children;
    Transform* _transform = nullptr;
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    bool _active = true;
    bool _activeInTree = false;
    bool _destroying = false;
};

template <class T>
T* Component::GetComponent() const {
    return _owner ? _owner->GetComponent<T>() : nullptr;
}

}  // namespace Engine
