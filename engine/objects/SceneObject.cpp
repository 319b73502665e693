/*
 * Builds scene objects, moves their ownership between parents and scenes, and looks up their
 * children and components. An object is held by one unique_ptr, in its parent's child list, its
 * scene's root list or the caller's hands, and Detach and AttachTo pass that pointer along.
 * Changes that can affect what runs are made to the tree first and then reported to the current
 * world, if there is one. Lookup caches are dropped whenever the component list changes.
 */
#include "engine/objects/SceneObject.h"

#include "engine/core/Exceptions.h"
#include "engine/objects/Scene.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    // The owner is set by hand because the Transform goes straight into the list, at index 0,
    // without passing through AddComponent and the world.
    transform->_owner = this;
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children first, then components in reverse; nothing here runs hooks.
    _children.clear();
    // The Transform sits at index 0, so it is the last component to go.
    while (!_components.empty()) {
        _components.pop_back();
        ComponentsChanged();  // nothing remembers the one gone
    }
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    auto object = CreateDetached(std::move(name));
    SceneObject* raw = object.get();
    if (parent) {
        raw->AttachTo(parent->Owner(), std::move(object));
    } else {
        World* world = World::Current();
        if (!world) {
            throw InvalidOperation("A scene object needs a world or a parent");
        }
        Scene* scene = world->DefaultScene();
        // The scene must be set before RefreshActivation below, because IsLive reads it.
        raw->SetSceneRecursive(scene);
        scene->_roots.push_back(std::move(object));
    }
    if (World* world = World::Current()) {
        world->RefreshActivation(raw);
    }
    return raw;
}

SceneObject* SceneObject::CreateIn(Scene* scene, std::string name) {
    if (!scene) {
        throw BadArgument("No scene given for a new object");
    }
    auto object = CreateDetached(std::move(name));
    SceneObject* raw = object.get();
    raw->SetSceneRecursive(scene);
    scene->_roots.push_back(std::move(object));
    if (World* world = World::Current()) {
        world->RefreshActivation(raw);
    }
    return raw;
}

Scene* SceneObject::GetScene() const {
    return _scene;
}

bool SceneObject::IsLive() const {
    return _scene && _scene->IsLive() && !IsDestroyed();
}

void SceneObject::SetActive(bool active) {
    if (_active == active) {
        return;
    }
    _active = active;
    if (World* world = World::Current()) {
        world->RefreshActivation(this);
    }
}

void SceneObject::Pick(SlotRule rule) const {
    // Slots the rule does not fill read as null instead of keeping an earlier rule's picks.
    _picked = {};
    for (const auto& c : _components) {
        if (!c->IsDestroyed()) {
            rule(*c, _picked);
        }
    }
    _pickedBy = rule;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) {
        throw BadArgument("A null component cannot be added");
    }
    if (IsDestroyed()) {
        throw InvalidOperation("A component cannot be added to a destroyed object");
    }
    component->_owner = this;
    Component* raw = component.get();
    _components.push_back(std::move(component));
    // GetComponent remembers misses too, so without this a type asked for earlier could still read
    // as absent after it was added.
    ComponentsChanged();
    if (World* world = World::Current()) {
        world->SyncComponent(raw);
    }
    return raw;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    // For "Bridge/Barrier" the head is "Bridge" and the child searches for "Barrier"; with no
    // slash the head is the whole path. The first live child with the name decides.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : _children) {
        if (!child->IsDestroyed() && child->Name() == head) {
            return slash == std::string_view::npos ? child.get()
                                                   : child->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    return _parent ? _parent->Path() + "/" + Name() : Name();
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
    // Its own child list stands in for "no owner" here, since an object is never in that list.
    auto& list = _parent ? _parent->_children : (_scene ? _scene->_roots : _children);
    if (&list == &_children) {
        return nullptr;  // belongs to nothing: the caller already owns it
    }
    // From the back: a scene or a parent is usually taken down last first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->get() == this) {
            std::unique_ptr<SceneObject> self = std::move(*it);
            // A reverse iterator's base is one place past its element, hence the step: for index 1
            // of 3, it.base() is index 2 and next(it).base() is index 1, the emptied slot to
            // erase.
            list.erase(std::next(it).base());
            _parent = nullptr;
            return self;
        }
    }
    return nullptr;
}

void SceneObject::AttachTo(SceneObject* parent, std::unique_ptr<SceneObject> self) {
    _parent = parent;
    // The whole subtree takes the parent's scene, which is null when the parent's tree is
    // detached.
    SetSceneRecursive(parent->_scene);
    parent->_children.push_back(std::move(self));
    // World matrices cached under the old parent are stale, here and in all descendants. This runs
    // after _parent is set, so a listener that reads the position gets the new one.
    _transform->MarkMoved();
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) {
        child->SetSceneRecursive(scene);
    }
}

void SceneObject::DestroySelf() {
    if (_destroying) {
        return;
    }
    if (World* world = World::Current()) {
        world->DestroyHierarchy(this);
        return;
    }
    _destroying = true;
    // Marked before detaching, so Refs already read as empty while the destructors run. If the
    // caller owns the object, Detach returns null and the object is only marked; its memory stays
    // with the caller.
    MarkDestroyed();
    auto self = Detach();  // frees this object when it goes out of scope
}

}  // namespace Engine
