/*
 * Registers Animator and WalkCycle as Component types, each under the text name given here.
 */
#include "engine/animation/RegisterAnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/assets/Registration.h"

namespace Engine {

void RegisterAnimationTypes() {
    Register<Animator, Component>("Animator");
    Register<WalkCycle, Component>("WalkCycle");
}

}  // namespace Engine
