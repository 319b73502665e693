/*
 * Loads a scene's root objects as prototypes and copies them into a world on request. LoadContent
 * fills the roots, and Clone only reads them, so one asset can be cloned repeatedly.
 */
#include "engine/assets/SceneAsset.h"

#include "engine/assets/FieldLoader.h"
#include "engine/assets/ObjectTree.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Scene.h"
#include "engine/objects/World.h"
#include "engine/serialization/Json.h"

namespace Engine {

void SceneAsset::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    const JsonValue* objects = document.Find("objects");
    if (!objects || !objects->IsArray()) {
        context.Problem("objects", "a scene lists its root objects in an array");
        return;
    }
    ObjectTreeBuilder builder(context);
    std::vector<SceneObject*> roots;
    for (size_t i = 0; i < objects->Items().size(); ++i) {
        auto root = builder.Build(objects->Items()[i], "objects[" + std::to_string(i) + "]");
        // Failed roots are left out. The raw pointers stay valid because moving a unique_ptr does
        // not move its object.
        if (root) {
            roots.push_back(root.get());
            _roots.push_back(std::move(root));
        }
    }
    // Waits for the last root, since a reference may name a root listed later.
    builder.ResolveRefs(roots);
}

void SceneAsset::TakeContentOf(Asset& fresh) {
    // The scenes already made from the old roots keep their own copies.
    if (auto* other = dynamic_cast<SceneAsset*>(&fresh)) {
        std::swap(_roots, other->_roots);
    }
}

Scene* SceneAsset::Clone(World& world, bool activate) const {
    // Activation comes last, when all copies are in their places.
    Scene* scene = world.CreateScene(Name(), AssetPath(), false);
    std::vector<const SceneObject*> originals;
    for (const auto& root : _roots) {
        originals.push_back(root.get());
    }
    for (auto& copy : ObjectCloner::CloneForest(originals)) {
        ObjectCloner::Place(std::move(copy), nullptr, scene);
    }
    if (activate) {
        world.ActivateScene(scene);
    }
    return scene;
}

}  // namespace Engine
