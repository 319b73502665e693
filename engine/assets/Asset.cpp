#include "engine/assets/Asset.h"

#include "engine/assets/FieldLoader.h"

namespace Engine {

void Asset::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    const auto* entry = TypeRegistry<Asset>::FindFor(*this);
    const JsonValue* fields = document.Find("fields");
    if (!entry || !fields) {
        return;
    }
    FieldLoader loader(context, "fields");
    entry->load(*this, loader, *fields);
}

}  // namespace Engine
