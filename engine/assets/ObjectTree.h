#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/objects/SceneObject.h"

namespace Engine {

class Scene;
class World;

// A template of objects ("Template" files): one prototype tree, never live;
// Clone copies it into a scene.
class Template : public Asset {
public:
    const SceneObject& Prototype() const { return *_root; }
    SceneObject& Prototype() { return *_root; }

    template <class V>
    void Reflect(V&) {}

protected:
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    std::unique_ptr<SceneObject> _root;
};

// A scene file ("Scene" files): the prototypes of its root objects. Loading
// the scene copies them into a new scene of the world.
class SceneAsset : public Asset {
public:
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }

    // A new scene holding copies of the roots; live (its objects awake) when
    // `activate`, else dormant until the world activates it.
    Scene* Clone(World& world, bool activate) const;

    template <class V>
    void Reflect(V&) {}

protected:
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

// Registers the engine's own asset and component types. Call once at start.
void RegisterEngineTypes();

}  // namespace Engine
