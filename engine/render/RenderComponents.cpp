/*
 * Keeps the lists of activated visuals, cameras and lights that drawing reads, and builds the
 * camera's matrices. A component joins its list in OnActivate and leaves it in OnDeactivate.
 * Visuals have a list with holes and a version counter, which drawing compares to learn when to
 * gather again. Cameras and lights have a plain list per type, where the last camera and the first
 * light are the current ones.
 */
#include "engine/render/RenderComponents.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Holes.h"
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

// The name is compared on each call, so a changed `mesh` shows at the next one. An unknown name is
// remembered too, so it warns once, not every frame.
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

// Once the copy exists, DrawnMaterial returns it, so a later change of `material` no longer shows.
Material* MeshVisual::OwnMaterial() {
    if (!_instance) {
        _instance = BaseMaterial()->Clone();
    }
    return _instance.get();
}

namespace {
// The visuals in the order they came; one that leaves leaves a hole, filled
// by the next look at the list or once the holes are half of it, so that a
// scene of n visuals taken down costs n, not n squared.
std::vector<MeshVisual*> g_visuals;
size_t g_visualHoles = 0;
}  // namespace

void MeshVisual::CloseHoles() {
    Engine::CloseHoles(g_visuals,
                       [](MeshVisual* v, size_t at) { v->_place = static_cast<int64_t>(at); });
    g_visualHoles = 0;
}

const std::vector<MeshVisual*>& MeshVisual::All() {
    if (g_visualHoles > 0) {
        CloseHoles();
    }
    return g_visuals;
}
uint64_t MeshVisual::ListVersion() {
    return g_meshVisualVersion;
}
void MeshVisual::OnActivate() {
    _place = static_cast<int64_t>(g_visuals.size());
    g_visuals.push_back(this);
    ++g_meshVisualVersion;
}
void MeshVisual::OnDeactivate() {
    if (_place >= 0) {
        g_visuals[static_cast<size_t>(_place)] = nullptr;
        _place = -1;
        // With 5 visuals and no look at the list between, the third to leave closes the holes: 3 *
        // 2 > 5.
        if (++g_visualHoles * 2 > g_visuals.size()) {
            CloseHoles();
        }
    }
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
