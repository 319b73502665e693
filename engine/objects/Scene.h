#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

// A loaded scene: its root objects and whether it is live. Objects of a
// scene that is not live yet (loaded without activation) run no hooks.
class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int32_t Handle() const { return _handle; }
    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _path; }
    bool IsLive() const { return _live; }

    std::vector<SceneObject*> Roots() const;
    // An object by its path from a root, "Island/Bridge".
    SceneObject* Find(std::string_view path) const;

private:
    friend class SceneObject;
    friend class ObjectCloner;
    friend class Transform;
    friend class World;
    Scene(int32_t handle, std::string name, std::string path);

    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::string _name;
    std::string _path;
    int32_t _handle;
    bool _live = false;
};

}  // namespace Engine
