#include "engine/render/RenderComponents.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/objects/Transform.h"
#include "engine/render/Mesh.h"

namespace Engine {

namespace {

template <class T>
std::vector<T*>& Registered() {
    static std::vector<T*> list;
    return list;
}

template <class T>
void Join(T* item) {
    Registered<T>().push_back(item);
}

template <class T>
void Leave(T* item) {
    auto& list = Registered<T>();
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

const Mesh* MeshRenderer::GetMesh() const {
    if (!_mesh || _meshName != mesh) {
        _meshName = mesh;
        _mesh = FindShapeMesh(mesh);
        if (!_mesh) {
            Log::Warning("Unknown mesh \"" + mesh + "\": drawing a box", this);
            _mesh = FindShapeMesh("Box");
        }
    }
    return _mesh;
}

Material* MeshRenderer::MaterialInstance() {
    if (!_instance) {
        _instance = SharedMaterial()->Clone();
    }
    return _instance.get();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return Registered<MeshRenderer>();
}
void MeshRenderer::OnEnable() {
    Join(this);
}
void MeshRenderer::OnDisable() {
    Leave(this);
}

Matrix4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    // Left-handed, looking along +z, no scale.
    const Vector3 eye = t->Position();
    return glm::lookAtLH(eye, eye + t->Forward(), t->Up());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

Camera* Camera::Main() {
    auto& list = Registered<Camera>();
    return list.empty() ? nullptr : list.front();
}
void Camera::OnEnable() {
    Join(this);
}
void Camera::OnDisable() {
    Leave(this);
}

DirectionalLight* DirectionalLight::Main() {
    auto& list = Registered<DirectionalLight>();
    return list.empty() ? nullptr : list.front();
}
void DirectionalLight::OnEnable() {
    Join(this);
}
void DirectionalLight::OnDisable() {
    Leave(this);
}

}  // namespace Engine
