#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/SceneObject.h"

namespace Engine {

class JsonValue;
struct AssetLoadContext;

// Builds the prototype objects of scene and template files from their JSON,
// one tree at a time. References written in the trees wait until every
// object of the file exists.
class ObjectTreeBuilder {
public:
    explicit ObjectTreeBuilder(AssetLoadContext& context) : _context(context) {}

    std::unique_ptr<SceneObject> Build(const JsonValue& json, const std::string& where);
    // Points every reference written in the trees at its object.
    void ResolveRefs(const std::vector<SceneObject*>& roots);

private:
    std::unique_ptr<SceneObject> FromTemplate(const JsonValue& json, const std::string& where);
    void ReadPlacement(const JsonValue& json, SceneObject& object, const std::string& where);
    void AddComponent(const JsonValue& json, SceneObject& object, const std::string& where);

    AssetLoadContext& _context;
};

}  // namespace Engine
