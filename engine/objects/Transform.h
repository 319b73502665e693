#pragma once

#include <cstring>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"

namespace Engine {

// Where an object is: local position, rotation and scale under its parent,
// and the world placement they make.
// Told when a transform's world placement changes (its own or a parent's).
class ITransformListener {
public:
    virtual ~ITransformListener() = default;
    virtual void OnTransformMoved(Transform& transform) = 0;
};

class Transform : public Component {
public:
    // One listener per transform (the physics world, for its volumes).
    void SetMoveListener(ITransformListener* listener) { _listener = listener; }
    ITransformListener* MoveListener() const { return _listener; }

    Transform() = default;

    Transform* Parent() const;
    size_t ChildCount() const;
    Transform* Child(size_t index) const;
    // Re-parents the object; null moves it to the root of its scene. With
    // keepWorld the world placement is kept, else the local one.
    void SetParent(Transform* parent, bool keepWorld = true);
    bool IsChildOf(const Transform* ancestor) const;

    // Setting what is already there (to the bit) moves nothing, and tells
    // no one: a walker standing still costs nothing.
    const Vector3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p) {
        if (!Same(p, _localPosition)) {
            _localPosition = p;
            MarkMoved();
        }
    }
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& r) {
        const Quaternion normal = glm::normalize(r);
        if (!Same(normal, _localRotation)) {
            _localRotation = normal;
            MarkMoved();
        }
    }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s) {
        if (!Same(s, _localScale)) {
            _localScale = s;
            MarkMoved();
        }
    }
    Vector3 LocalAngles() const { return EulerFromQuaternion(_localRotation); }
    void SetLocalAngles(const Vector3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }

    // Counts every change of this object's world placement (its own or a
    // parent's), so that caches elsewhere can tell when to look again.
    uint64_t WorldVersion() const { return _worldVersion; }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 Angles() const { return EulerFromQuaternion(Rotation()); }
    void SetAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }
    // The world scale, as far as a scale can be told apart from rotation.
    Vector3 WorldScale() const;

    Matrix4 LocalMatrix() const;
    // Both kept until this object or a parent moves.
    const Matrix4& WorldMatrix() const;
    const Matrix4& InverseWorldMatrix() const;

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }

    Vector3 ToWorld(const Vector3& local) const;
    Vector3 ToLocal(const Vector3& world) const;

    // Turns so that Forward points at the target; a target straight above,
    // below or on the object leaves the heading as it was.
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

protected:
    void DestroySelf() override;

private:
    friend class SceneObject;
    friend class ObjectCloner;
    // This object and everything under it moved.
    void MarkMoved();
    template <class T>
    static bool Same(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    Vector3 _localPosition{0.0f};
    Quaternion _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _localScale{1.0f};
    mutable Matrix4 _world{1.0f};
    mutable Matrix4 _inverseWorld{1.0f};
    mutable bool _worldDirty = true;
    mutable bool _inverseDirty = true;
    // The world rotation and scale, kept like the matrix until this object
    // or a parent moves: a walker turned each frame asks for them up its
    // whole chain of parents.
    mutable Quaternion _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vector3 _worldScale{1.0f};
    mutable bool _rotationDirty = true;
    mutable bool _scaleDirty = true;
    uint64_t _worldVersion = 1;
    ITransformListener* _listener = nullptr;
};

}  // namespace Engine
