/*
 * Registers one component type with the engine under a string name, which renaming the class would
 * not change.
 */
#include "game/tutorial/TutorialTypes.h"

#include "engine/assets/Registration.h"
#include "game/tutorial/PopupTutorialController.h"

namespace Zembrin::Bramblewick {

void RegisterTutorialTypes() {
    using Engine::Component;
    using namespace Tutorial;
    Engine::Register<PopupTutorialController, Component>("PopupTutorialController");
}

}  // namespace Zembrin::Bramblewick
