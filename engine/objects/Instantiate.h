#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/objects/GameObject.h"

namespace Engine {

class Transform;

// Deep copies of object trees: every object and component, with references
// that pointed inside the original re-pointed to the copy; references to
// anything outside stay as they are. Only registered component types copy.
class ObjectCloner {
public:
    using Map = std::unordered_map<const Object*, Object*>;

    // Copies that belong to nothing yet; no hook runs.
    static std::unique_ptr<GameObject> CloneDetached(const GameObject& original,
                                                     Map* map = nullptr);
    // Several trees copied together, so references between them re-point too.
    static std::vector<std::unique_ptr<GameObject>> CloneForest(
        const std::vector<const GameObject*>& roots, Map* map = nullptr);

    // Puts a detached tree under `parent` (or at the root of `scene`, or of
    // the active scene) and runs its hooks when it lands in a live scene.
    static GameObject* Place(std::unique_ptr<GameObject> object, Transform* parent, Scene* scene);

    // Makes a detached object the last child of another detached object.
    static void Adopt(GameObject& parent, std::unique_ptr<GameObject> child);

private:
    static std::unique_ptr<GameObject> CloneTree(const GameObject& original, Map& map);
    static void Remap(GameObject& copy, const Map& map);
};

// A copy of `original` under `parent` (or at the root of the active scene).
// With worldPositionStays the copy keeps the original's world placement,
// else its local placement is taken relative to the new parent. Its
// components get Awake and OnEnable at once and Start before their first
// Update.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);

// The same, filling `map` from every original object and component to its copy.
GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                        ObjectCloner::Map& map);

// The same for the object a component sits on; returns the copy's component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& component,
                                                        Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    ObjectCloner::Map map;
    Instantiate(*component.GetGameObject(), parent, worldPositionStays, map);
    return static_cast<T*>(map.at(&component));
}

}  // namespace Engine
