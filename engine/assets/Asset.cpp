/*
 * Gives assets their default content handling: the functions registered for the asset's runtime
 * type read its "fields" or copy them from a freshly read asset.
 */
#include "engine/assets/Asset.h"

#include "engine/assets/FieldLoader.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/serialization/Json.h"

namespace Engine {

void Asset::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    auto load = LoadFunctions<Asset>::FindFor(*this);
    // A type with no load function keeps its defaults and reports no problem.
    if (!load) {
        return;
    }
    // No "fields" reads as none, so that the type's checks still run.
    static const JsonValue none = JsonValue::Object();
    const JsonValue* fields = document.Find("fields");
    FieldLoader loader(context, "fields");
    load(*this, loader, fields ? *fields : none);
}

void Asset::TakeContentOf(Asset& fresh) {
    if (const auto* entry = TypeRegistry<Asset>::FindFor(*this)) {
        entry->copyFields(*this, fresh);
    }
}

}  // namespace Engine
