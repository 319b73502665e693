/*
 * Registers the idle motion component under the name "IdleMotion", with Component as base.
 */
#include "engine/tween/RegisterTweenTypes.h"

#include "engine/assets/Registration.h"
#include "engine/tween/IdleMotion.h"

namespace Engine {

void RegisterTweenTypes() {
    Register<IdleMotion, Component>("IdleMotion");
}

}  // namespace Engine
