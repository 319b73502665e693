/*
 * Copies object trees in two passes, then places them. CloneTree builds the new objects and
 * records each original with its copy in a map; Remap then walks the result and re-points
 * references through that map. The passes are apart because a reference may lead to something
 * copied later. Place connects bindings, hands the tree to a parent or scene and refreshes
 * activation, so it has to come after Remap.
 */
#include "engine/objects/Clone.h"

#include "engine/core/Exceptions.h"
#include "engine/objects/Bindings.h"
#include "engine/objects/RefRemapper.h"
#include "engine/objects/Scene.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

std::unique_ptr<SceneObject> ObjectCloner::CloneTree(const SceneObject& original, Map& map) {
    auto copy = SceneObject::CreateDetached(original.Name());
    copy->_active = original._active;
    map.emplace(&original, copy.get());
    const Transform& from = *original.GetTransform();
    Transform& to = *copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    // The transform is mapped too, so that references to it re-point like those to other
    // components.
    map.emplace(&from, &to);

    // Starts at 1 because the transform's values were copied by hand above.
    for (size_t i = 1; i < original._components.size(); ++i) {
        const Component& component = *original._components[i];
        if (component.IsDestroyed()) {
            continue;
        }
        const auto* entry = TypeRegistry<Component>::FindFor(component);
        // One unregistered type ends the whole copy. The partial tree is freed on the way out, so
        // entries already added to a caller's map must not be used.
        if (!entry) {
            throw InvalidOperation("The component of \"" + original.Path() +
                                   "\" cannot be copied: its type is not registered");
        }
        std::unique_ptr<Component> made = entry->create();
        entry->copyFields(*made, component);
        made->_enabled = component._enabled;
        made->_owner = copy.get();
        made->SetName(component.Name());
        map.emplace(&component, made.get());
        copy->_components.push_back(std::move(made));
        copy->ComponentsChanged();
    }
    for (const auto& child : original._children) {
        if (child->IsDestroyed()) {
            continue;
        }
        auto childCopy = CloneTree(*child, map);
        childCopy->_parent = copy.get();
        // The child's local values were set while it had no parent, so its world placement must be
        // worked out anew.
        childCopy->_transform->MarkMoved();
        copy->_children.push_back(std::move(childCopy));
    }
    return copy;
}

void ObjectCloner::Remap(SceneObject& copy, const Map& map) {
    RefRemapper remapper(map);
    for (size_t i = 1; i < copy._components.size(); ++i) {
        Component& component = *copy._components[i];
        if (auto remap = RemapFunctions<Component>::FindFor(component)) {
            remap(component, remapper);
        }
    }
    for (const auto& child : copy._children) {
        Remap(*child, map);
    }
}

// EventBindings::Connect copies each call into its handler, so a target re-pointed after this
// would not reach the handler.
void ObjectCloner::ConnectBindings(SceneObject& copy) {
    std::vector<Connection> connections;
    for (size_t i = 1; i < copy._components.size(); ++i) {
        Component& component = *copy._components[i];
        if (auto connect = ConnectFunctions::FindFor(component)) {
            connect(component, connections);
            for (auto& connection : connections) {
                component.Keep(std::move(connection));
            }
            // The connections were moved into the component; the emptied ones must not be handed
            // to the next.
            connections.clear();
        }
    }
    for (const auto& child : copy._children) {
        ConnectBindings(*child);
    }
}

std::unique_ptr<SceneObject> ObjectCloner::CloneDetached(const SceneObject& original, Map* map) {
    Map local;
    // A caller's map should not already hold these originals: emplace keeps the old entry, so
    // references would lead to the earlier copy.
    Map& m = map ? *map : local;
    auto copy = CloneTree(original, m);
    Remap(*copy, m);
    return copy;
}

std::vector<std::unique_ptr<SceneObject>> ObjectCloner::CloneForest(
    const std::vector<const SceneObject*>& roots, Map* map) {
    Map local;
    Map& m = map ? *map : local;
    std::vector<std::unique_ptr<SceneObject>> copies;
    copies.reserve(roots.size());
    for (const SceneObject* root : roots) {
        copies.push_back(CloneTree(*root, m));
    }
    // Waits until every tree is copied, so that the first can refer into the last.
    for (auto& copy : copies) {
        Remap(*copy, m);
    }
    return copies;
}

// Connects no bindings and refreshes no activation; Place does both for the whole tree once its
// root is placed.
void ObjectCloner::Adopt(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    child->_parent = &parent;
    child->_transform->MarkMoved();
    child->SetSceneRecursive(parent._scene);
    parent._children.push_back(std::move(child));
}

SceneObject* ObjectCloner::Place(std::unique_ptr<SceneObject> object, Transform* parent,
                                 Scene* scene) {
    SceneObject* raw = object.get();
    // Before any hook runs, so that the bindings are there when it does.
    ConnectBindings(*raw);
    // A parent takes precedence: `scene` is then not looked at.
    if (parent) {
        raw->AttachTo(parent->Owner(), std::move(object));
    } else {
        if (!scene) {
            World* world = World::Current();
            if (!world) {
                throw InvalidOperation("A copy needs a world or a parent to go to");
            }
            scene = world->DefaultScene();
        }
        raw->SetSceneRecursive(scene);
        scene->_roots.push_back(std::move(object));
    }
    // Without a current world the tree is linked but nothing is activated.
    if (World* world = World::Current()) {
        world->RefreshActivation(raw);
    }
    return raw;
}

SceneObject* Clone(const SceneObject& original, Transform* parent, bool keepWorld,
                   ObjectCloner::Map& map) {
    auto copy = ObjectCloner::CloneDetached(original, &map);
    if (keepWorld) {
        // Placed by world values: work them out before the copy moves in.
        const Vector3 position = original.GetTransform()->Position();
        const Quaternion rotation = original.GetTransform()->Rotation();
        const Vector3 scale = original.GetTransform()->WorldScale();
        Transform& t = *copy->GetTransform();
        const Matrix4 parentInverse = parent ? parent->InverseWorldMatrix() : Matrix4(1.0f);
        t.SetLocalPosition(Vector3(parentInverse * Vector4(position, 1.0f)));
        // World rotation is the parent's times the local one, so the inverse goes on the left.
        t.SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
        const Vector3 parentScale = parent ? parent->WorldScale() : Vector3(1.0f);
        // World scale 6 under a parent of 2 gives local 3; a parent axis of 0 leaves the 6
        // undivided.
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        t.SetLocalScale(Vector3(divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                                divide(scale.z, parentScale.z)));
    }
    return ObjectCloner::Place(std::move(copy), parent, nullptr);
}

SceneObject* Clone(const SceneObject& original, Transform* parent, bool keepWorld) {
    ObjectCloner::Map map;
    return Clone(original, parent, keepWorld, map);
}

}  // namespace Engine
