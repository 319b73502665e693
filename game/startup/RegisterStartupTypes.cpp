/*
 * Registers the start-up components with the engine, each under a string name and with
 * Engine::Component as its base. The names are separate from the C++ identifiers, so renaming a
 * class does not change the name it is registered under.
 */
#include "game/startup/RegisterStartupTypes.h"

#include "engine/assets/Registration.h"
#include "game/startup/Heartbeat.h"
#include "game/startup/SaveFailedNotice.h"
#include "game/startup/SaveNotice.h"
#include "game/startup/StartupControllers.h"
#include "game/startup/WelcomeBack.h"

namespace Zembrin::Bramblewick {

void RegisterStartupTypes() {
    Engine::Register<Startup::Heartbeat, Engine::Component>("Heartbeat");
    Engine::Register<Scenes::Initial::InitialSceneController, Engine::Component>(
        "InitialSceneController");
    Engine::Register<Scenes::Loader::LoaderSceneController, Engine::Component>(
        "LoaderSceneController");
    Engine::Register<::LoadingAnimation, Engine::Component>("LoadingAnimation");
    // A popup and its notice are separate types, because the notice makes the popup from a
    // template that carries the popup's component on its root. StartupNotice is abstract and
    // cannot be created itself, so its derived notices are registered instead.
    Engine::Register<Startup::DamagedSavePopup, Engine::Component>("DamagedSavePopup");
    Engine::Register<Startup::DamagedSaveNotice, Engine::Component>("DamagedSaveNotice");
    Engine::Register<Startup::SaveFailedPopup, Engine::Component>("SaveFailedPopup");
    Engine::Register<Startup::SaveFailedNotice, Engine::Component>("SaveFailedNotice");
    Engine::Register<Startup::StartupNotices, Engine::Component>("StartupNotices");
    Engine::Register<Startup::WelcomeBackPopup, Engine::Component>("WelcomeBackPopup");
    Engine::Register<Startup::WelcomeBackNotice, Engine::Component>("WelcomeBackNotice");
}

}  // namespace Zembrin::Bramblewick
