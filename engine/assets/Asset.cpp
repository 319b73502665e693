#include "engine/assets/Asset.h"

#include "engine/assets/FieldLoader.h"

namespace Engine {

void Asset::LoadContent(const JsonValue& document, AssetLoadContext& context) {
    auto load = LoadFunctions<Asset>::FindFor(*this);
    const JsonValue* fields = document.Find("fields");
    if (!load || !fields) {
        return;
    }
    FieldLoader loader(context, "fields");
    load(*this, loader, *fields);
}

}  // namespace Engine
