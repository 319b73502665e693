/*
 * Owns a scene's root objects and looks them up, skipping roots that are marked destroyed but
 * still listed.
 */
#include "engine/objects/Scene.h"

#include "engine/objects/SceneObject.h"

namespace Engine {

Scene::Scene(int32_t handle, std::string name, std::string path)
    : _name(std::move(name)), _path(std::move(path)), _handle(handle) {}

// Defined here because the header only forward-declares SceneObject, and destroying the list of
// unique_ptrs needs the full type.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    roots.reserve(_roots.size());
    for (const auto& root : _roots) {
        if (!root->IsDestroyed()) {
            roots.push_back(root.get());
        }
    }
    return roots;
}

SceneObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (!root->IsDestroyed() && root->Name() == head) {
            // The first live root with the name decides: a later root of the same name is not
            // tried.
            return slash == std::string_view::npos ? root.get()
                                                   : root->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

}  // namespace Engine
