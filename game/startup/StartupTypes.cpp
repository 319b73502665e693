/*
 * Registers the start-up components, each under a fixed name and with Engine::Component as its
 * base, so that the type registry can find them by that name.
 */
#include "game/startup/StartupTypes.h"

#include "engine/assets/Registration.h"
#include "game/startup/Heartbeat.h"
#include "game/startup/SaveFailedNotice.h"
#include "game/startup/SaveNotice.h"
#include "game/startup/StartupControllers.h"

namespace Zembrin::Bramblewick {

void RegisterStartupTypes() {
    Engine::Register<Startup::Heartbeat, Engine::Component>("Heartbeat");
    Engine::Register<Scenes::Initial::InitialSceneController, Engine::Component>(
        "InitialSceneController");
    Engine::Register<Scenes::Loader::LoaderSceneController, Engine::Component>(
        "LoaderSceneController");
    // The leading :: reaches into the global namespace, where LoadingAnimation is declared, unlike
    // the other types registered here.
    Engine::Register<::LoadingAnimation, Engine::Component>("LoadingAnimation");
    Engine::Register<Startup::DamagedSavePopup, Engine::Component>("DamagedSavePopup");
    Engine::Register<Startup::DamagedSaveNotice, Engine::Component>("DamagedSaveNotice");
    Engine::Register<Startup::SaveFailedPopup, Engine::Component>("SaveFailedPopup");
    Engine::Register<Startup::SaveFailedNotice, Engine::Component>("SaveFailedNotice");
}

}  // namespace Zembrin::Bramblewick
