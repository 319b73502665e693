#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/objects/SceneObject.h"

namespace Engine {

class Transform;

// Deep copies of object trees: every object and component, with references
// that pointed inside the original re-pointed to the copy; references to
// anything outside stay as they are. Only registered component types copy.
class ObjectCloner {
public:
    using Map = std::unordered_map<const Object*, Object*>;

    // Copies that belong to nothing yet; no hook runs.
    static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original,
                                                      Map* map = nullptr);
    // Several trees copied together, so references between them re-point too.
    static std::vector<std::unique_ptr<SceneObject>> CloneForest(
        const std::vector<const SceneObject*>& roots, Map* map = nullptr);

    // Puts a detached tree under `parent` (or at the root of `scene`, or of
    // the active scene) and runs its hooks when it lands in a live scene.
    static SceneObject* Place(std::unique_ptr<SceneObject> object, Transform* parent, Scene* scene);

    // Makes a detached object the last child of another detached object.
    static void Adopt(SceneObject& parent, std::unique_ptr<SceneObject> child);

private:
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& original, Map& map);
    static void Remap(SceneObject& copy, const Map& map);
    static void ConnectBindings(SceneObject& copy);
};

// A copy of `original` under `parent` (or at the root of the active scene).
// With keepWorld the copy keeps the original's world placement,
// else its local placement is taken relative to the new parent. Its
// components get OnCreate and OnActivate at once and OnStart before their first
// OnFrame.
SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr,
                   bool keepWorld = false);

// The same, filling `map` from every original object and component to its copy.
SceneObject* Clone(const SceneObject& original, Transform* parent, bool keepWorld,
                   ObjectCloner::Map& map);

// The same for the object a component sits on; returns the copy's component.
template <class T>
requires std::is_base_of_v<Component, T> T* Clone(const T& component, Transform* parent = nullptr,
                                                  bool keepWorld = false) {
    ObjectCloner::Map map;
    Clone(*component.Owner(), parent, keepWorld, map);
    return static_cast<T*>(map.at(&component));
}

}  // namespace Engine
