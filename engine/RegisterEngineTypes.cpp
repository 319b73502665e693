/*
 * Gathers the per-library registration functions behind one call, so that startup code needs a
 * single header and the libraries register in one fixed order, assets first and UI last.
 */
#include "engine/RegisterEngineTypes.h"

#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/RegisterAssetTypes.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/services/RegisterServiceTypes.h"
#include "engine/tween/RegisterTweenTypes.h"
#include "engine/ui/RegisterUiTypes.h"

namespace Engine {

// Keeps no record of having run: a second call would run each library's registration again.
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
