#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/objects/SceneObject.h"

namespace Engine {

class Scene;
class World;

// A scene file ("Scene" files): the prototypes of its root objects. Loading
// the scene copies them into a new scene of the world.
class SceneAsset : public Asset {
public:
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }

    // A new scene holding copies of the roots; live (its objects awake) when
    // `activate`, else dormant until the world activates it.
    Scene* Clone(World& world, bool activate) const;

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

    void TakeContentOf(Asset& fresh) override;

protected:
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace Engine
