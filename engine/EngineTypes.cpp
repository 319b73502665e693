/*
 * Brings in the engine's types by calling each library's registration function in a fixed order,
 * assets first and interface last; a further library needs both its include and its call here.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/ServiceTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterEngineTypes() {
    RegisterAssetTypes();
    RegisterRenderTypes();
    RegisterTweenTypes();
    RegisterAnimationTypes();
    RegisterServiceTypes();
    RegisterNavigationTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
}

}  // namespace Engine
