#include "engine/render/RenderComponents.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/objects/Transform.h"
#include "engine/render/Mesh.h"

namespace Engine {

namespace {

uint64_t g_meshVisualVersion = 0;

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

const Mesh* MeshVisual::GetMesh() const {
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

Material* MeshVisual::OwnMaterial() {
    if (!_instance) {
        _instance = BaseMaterial()->Clone();
    }
    return _instance.get();
}

const std::vector<MeshVisual*>& MeshVisual::All() {
    return Registered<MeshVisual>();
}
uint64_t MeshVisual::ListVersion() {
    return g_meshVisualVersion;
}
void MeshVisual::OnActivate() {
    Join(this);
    ++g_meshVisualVersion;
}
void MeshVisual::OnDeactivate() {
    Leave(this);
    ++g_meshVisualVersion;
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

Camera* Camera::Current() {
    auto& list = Registered<Camera>();
    return list.empty() ? nullptr : list.back();
}
void Camera::OnActivate() {
    Join(this);
}
void Camera::OnDeactivate() {
    Leave(this);
}

DirectionalLight* DirectionalLight::Current() {
    auto& list = Registered<DirectionalLight>();
    return list.empty() ? nullptr : list.front();
}
void DirectionalLight::OnActivate() {
    Join(this);
}
void DirectionalLight::OnDeactivate() {
    Leave(this);
}

}  // namespace Engine
