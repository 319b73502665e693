#include "engine/objects/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Scene.h"
#include "engine/objects/World.h"

namespace Engine {

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject()->Parent();
    return parent ? parent->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const {
    return GetGameObject()->Children().size();
}

Transform* Transform::GetChild(size_t index) const {
    const auto& children = GetGameObject()->Children();
    if (index >= children.size()) {
        throw IndexOutOfRangeException("Transform child out of bounds");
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

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = GetGameObject();
    if (parent == Parent()) {
        return;
    }
    if (parent && parent->IsChildOf(this)) {
        throw InvalidOperationException("An object cannot become a child of its own descendant");
    }
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();

    Scene* scene = self->GetScene();
    auto owned = self->Detach();
    if (!owned) {
        throw InvalidOperationException("Only an object in a scene or under a parent can move");
    }
    if (parent) {
        self->AttachTo(parent->GetGameObject(), std::move(owned));
    } else {
        self->SetSceneRecursive(scene);
        scene->_roots.push_back(std::move(owned));
    }
    MarkMoved();

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3(1.0f);
        auto safeDivide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale(Vector3(safeDivide(worldScale.x, parentScale.x),
                              safeDivide(worldScale.y, parentScale.y),
                              safeDivide(worldScale.z, parentScale.z)));
    }
    if (World* world = World::Current()) {
        world->RefreshActivation(self);
    }
}

Matrix4 Transform::LocalMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

void Transform::MarkMoved() {
    ++_worldVersion;
    _worldDirty = true;
    if (_listener) {
        _listener->OnTransformMoved(*this);
    }
    for (const auto& child : GetGameObject()->Children()) {
        child->GetTransform()->MarkMoved();
    }
}

Matrix4 Transform::LocalToWorldMatrix() const {
    if (_worldDirty) {
        const Transform* parent = Parent();
        _world = parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
        _worldDirty = false;
    }
    return _world;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const Quaternion& world) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 direction = worldTarget - Position();
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    SetRotation(glm::quatLookAtLH(glm::normalize(direction), worldUp));
}

void Transform::DestroyNow() {
    Log::Error("A Transform cannot be destroyed; destroy its object instead", this);
}

}  // namespace Engine
