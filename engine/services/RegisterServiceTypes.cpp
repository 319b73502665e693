/*
 * Registers the two sound components, the source and the listener, under their type names.
 */
#include "engine/services/RegisterServiceTypes.h"

#include "engine/assets/Registration.h"
#include "engine/services/Audio.h"

namespace Engine {

void RegisterServiceTypes() {
    Register<SoundSource, Component>("SoundSource");
    Register<SoundListener, Component>("SoundListener");
}

}  // namespace Engine
