/*
 * Registers asset classes by name under Asset. The name may differ from the class: SceneAsset is
 * registered as "Scene".
 */
#include "engine/assets/RegisterAssetTypes.h"

#include "engine/assets/Registration.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/StringTable.h"
#include "engine/assets/Template.h"

namespace Engine {

void RegisterAssetTypes() {
    Register<Template, Asset>("Template");
    Register<SceneAsset, Asset>("Scene");
    Register<StringTable, Asset>("StringTable");
    Register<LanguageList, Asset>("LanguageList");
}

}  // namespace Engine
