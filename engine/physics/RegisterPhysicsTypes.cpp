/*
 * Makes the box, sphere and capsule volumes known under their own names, each registered as a
 * Component.
 */
#include "engine/physics/RegisterPhysicsTypes.h"

#include "engine/assets/Registration.h"
#include "engine/physics/Physics.h"

namespace Engine {

void RegisterPhysicsTypes() {
    Register<BoxVolume, Component>("BoxVolume");
    Register<SphereVolume, Component>("SphereVolume");
    Register<CapsuleVolume, Component>("CapsuleVolume");
}

}  // namespace Engine
