/*
 * Registers the panel, popup and window components, each under a string equal to its class name.
 */
#include "framework/snippets/SnippetTypes.h"

#include "engine/assets/Registration.h"
#include "framework/snippets/Panels.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/Windows.h"

namespace Zembrin::Tessel::UI {

void RegisterSnippetTypes() {
    using Engine::Component;
    using Engine::Register;
    Register<Panel, Component>("Panel");
    // Panel's fields and bindable methods come along through Popup's own Reflect and Methods, not
    // through the base named here.
    Register<Popup, Component>("Popup");
    Register<PopupsSpawner, Component>("PopupsSpawner");
    Register<PopupOpener, Component>("PopupOpener");
    Register<Window, Component>("Window");
    Register<WindowsGroupController, Component>("WindowsGroupController");
    Register<WindowOpener, Component>("WindowOpener");
}

}  // namespace Zembrin::Tessel::UI
