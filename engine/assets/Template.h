#pragma once

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/objects/SceneObject.h"
#include "engine/reflection/FieldKinds.h"

namespace Engine {

// A template of objects ("Template" files): one prototype tree, never live;
// Clone copies it into a scene.
class Template : public Asset {
public:
    const SceneObject& Prototype() const { return *_root; }
    SceneObject& Prototype() { return *_root; }
    // False while the file is still loading (and for good if it failed).
    bool HasPrototype() const { return _root != nullptr; }

    template <class Self, class V>
    static void Reflect(Self&, V&) {}

    void TakeContentOf(Asset& fresh) override;

protected:
    void LoadContent(const JsonValue& document, AssetLoadContext& context) override;

private:
    std::unique_ptr<SceneObject> _root;
};

// A template field names a template file; the game copies it at run time.
template <>
struct FieldTraits<Template*> {
    static constexpr FieldKind kind = FieldKind::Template;
    using Target = Template;
};

}  // namespace Engine
