/*
 * Keeps an object's place in the tree and turns its local position, rotation and scale into world
 * values on demand. Every local change ends in MarkMoved, which flags the cached world values of
 * the whole subtree as stale; the getters then rebuild them by asking the parent, up to the first
 * ancestor whose cache is still current. World setters convert into the parent's space and go
 * through the local setters, so they share the same change check and notification.
 */
#include "engine/objects/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/World.h"

namespace Engine {

Transform* Transform::Parent() const {
    SceneObject* parent = Owner()->Parent();
    return parent ? parent->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const {
    return Owner()->Children().size();
}

Transform* Transform::Child(size_t index) const {
    const auto& children = Owner()->Children();
    if (index >= children.size()) {
        throw IndexOutOfRange("Transform child out of bounds");
    }
    return children[index]->GetTransform();
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    SceneObject* self = Owner();
    if (parent == Parent()) {
        return;
    }
    // IsChildOf counts the transform itself, so passing an object its own transform throws here
    // too.
    if (parent && parent->IsChildOf(this)) {
        throw InvalidOperation("An object cannot become a child of its own descendant");
    }
    // Read before Detach, while the old parent chain still defines these values.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = WorldScale();

    Scene* scene = self->GetScene();
    // From here until the new parent or scene takes it, `owned` keeps the object alive and `self`
    // stays usable.
    auto owned = self->Detach();
    if (!owned) {
        throw InvalidOperation("Only an object in a scene or under a parent can move");
    }
    if (parent) {
        self->AttachTo(parent->Owner(), std::move(owned));
    } else {
        self->SetSceneRecursive(scene);
        scene->_roots.push_back(std::move(owned));
    }
    // The local values may be unchanged, but the caches were built from the old parent, and the
    // local setters below skip equal values without marking anything.
    MarkMoved();

    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = parent ? parent->WorldScale() : Vector3(1.0f);
        // World scale 6 under a parent scale of 2 gives local 3; on an axis where the parent's
        // scale is 0, the world value is used as the local one.
        auto safeDivide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale(Vector3(safeDivide(worldScale.x, parentScale.x),
                              safeDivide(worldScale.y, parentScale.y),
                              safeDivide(worldScale.z, parentScale.z)));
    }
    // Last, because this can run component hooks, which should see the final placement.
    if (World* world = World::Current()) {
        world->RefreshActivation(self);
    }
}

// Scale applies first, then rotation, then translation: with scale 2, no rotation and position
// (1,0,0), the point (1,0,0) lands on (3,0,0).
Matrix4 Transform::LocalMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

// Doesn't stop at nodes that are already stale, since each move must raise the version and reach
// the listener. Own flags are set before the listener call so that it reads the new placement;
// children are marked only afterwards.
void Transform::MarkMoved() {
    ++_worldVersion;
    _worldDirty = true;
    _inverseDirty = true;
    _rotationDirty = true;
    _scaleDirty = true;
    if (_listener) {
        _listener->OnTransformMoved(*this);
    }
    for (const auto& child : Owner()->Children()) {
        child->GetTransform()->MarkMoved();
    }
}

const Matrix4& Transform::WorldMatrix() const {
    if (_worldDirty) {
        const Transform* parent = Parent();
        _world = parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
        _worldDirty = false;
    }
    return _world;
}

const Matrix4& Transform::InverseWorldMatrix() const {
    // Setting a child's world position asks its parent for this every time.
    if (_inverseDirty) {
        _inverseWorld = glm::inverse(WorldMatrix());
        _inverseDirty = false;
    }
    return _inverseWorld;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->ToWorld(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->ToLocal(world) : world);
}

Quaternion Transform::Rotation() const {
    if (_rotationDirty) {
        const Transform* parent = Parent();
        _worldRotation = parent ? parent->Rotation() * _localRotation : _localRotation;
        _rotationDirty = false;
    }
    return _worldRotation;
}

// With the parent turned 90 degrees about Y, a world turn of 120 about Y is stored as a local 30.
void Transform::SetRotation(const Quaternion& world) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

// Multiplies axis by axis and ignores rotation: under a parent scaled (2,1,1), an unscaled child
// turned 90 degrees about Y still reports (2,1,1).
Vector3 Transform::WorldScale() const {
    if (_scaleDirty) {
        const Transform* parent = Parent();
        _worldScale = parent ? parent->WorldScale() * _localScale : _localScale;
        _scaleDirty = false;
    }
    return _worldScale;
}

// The w of 1 makes the translation count, so this converts points, not directions.
Vector3 Transform::ToWorld(const Vector3& local) const {
    return Vector3(WorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::ToLocal(const Vector3& world) const {
    return Vector3(InverseWorldMatrix() * Vector4(world, 1.0f));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Quaternion rotation;
    if (LookRotation(worldTarget - Position(), worldUp, rotation)) {
        SetRotation(rotation);
    }
}

// Other code follows an object's transform pointer without a null check, so the Transform has to
// last as long as its object.
void Transform::DestroySelf() {
    Log::Error("A Transform cannot be destroyed; destroy its object instead", this);
}

}  // namespace Engine
