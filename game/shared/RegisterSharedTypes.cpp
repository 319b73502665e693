/*
 * Registers the shared types with the engine, each under its class name without the namespace and
 * together with the base it is registered as.
 */
#include "game/shared/RegisterSharedTypes.h"

#include "engine/assets/Registration.h"
#include "game/shared/FloatingTexts.h"
#include "game/shared/PopupTutorialController.h"
#include "game/shared/VibrationSettingsComponent.h"

namespace Zembrin::Bramblewick {

void RegisterSharedTypes() {
    using namespace Harvesting;
    Engine::Register<FloatingItem, Engine::Component>("FloatingItem");
    Engine::Register<FloatingItemPool, Engine::Component>("FloatingItemPool");
    Engine::Register<FloatingItemComponent, Engine::Component>("FloatingItemComponent");
    Engine::Register<FloatingGold, Engine::Component>("FloatingGold");
    Engine::Register<UiSoundManger, Engine::Component>("UiSoundManger");
    Engine::Register<Tutorial::PopupTutorialController, Engine::Component>(
        "PopupTutorialController");
    // The creator is registered as an asset, unlike the components above; the vibration component
    // itself is made by the creator's CreateConcreteInstance.
    Engine::Register<Users::VibrationSettings::VibrationSettingsComponentCreator, Engine::Asset>(
        "VibrationSettingsComponentCreator");
}

}  // namespace Zembrin::Bramblewick
