#include "engine/assets/Template.h"

#include "engine/assets/FieldLoader.h"
#include "engine/assets/ObjectTree.h"
#include "engine/serialization/Json.h"

namespace Engine {

void Template::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    const JsonValue* root = document.Find("root");
    if (!root) {
        context.Problem("root", "a template has one root object");
        return;
    }
    ObjectTreeBuilder builder(context);
    _root = builder.Build(*root, "root");
    // A failed build leaves _root null, so HasPrototype stays false.
    if (_root) {
        builder.ResolveRefs({_root.get()});
    }
}

void Template::TakeContentOf(Asset& fresh) {
    // The old tree goes with the fresh asset: copies made from it live on.
    if (auto* other = dynamic_cast<Template*>(&fresh); other && other->_root) {
        std::swap(_root, other->_root);
    }
}

}  // namespace Engine
