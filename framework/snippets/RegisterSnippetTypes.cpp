/*
 * Ties the component classes of the interface snippets, the tutorial's controller among them, to
 * the names asset files use for them.
 */
#include "framework/snippets/RegisterSnippetTypes.h"

#include "engine/assets/Registration.h"
#include "framework/snippets/Panels.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/SmallControls.h"
#include "framework/snippets/Tutorial.h"
#include "framework/snippets/Windows.h"
#include "framework/snippets/WorldLabels.h"

namespace Zembrin::Tessel::UI {

void RegisterSnippetTypes() {
    using Engine::Component;
    using Engine::Register;
    Register<Panel, Component>("Panel");
    // Component is given as the base although Popup derives from Panel; the panel's fields and
    // methods still arrive, because Popup's Reflect and Methods call Panel's first.
    Register<Popup, Component>("Popup");
    Register<PopupsSpawner, Component>("PopupsSpawner");
    Register<PopupOpener, Component>("PopupOpener");
    Register<GivesWayToPopups, Component>("GivesWayToPopups");
    Register<Window, Component>("Window");
    Register<WindowsGroupController, Component>("WindowsGroupController");
    Register<WindowOpener, Component>("WindowOpener");
    Register<SimpleToggle, Component>("SimpleToggle");
    Register<Foldout, Component>("Foldout");
    Register<FoldoutContent, Component>("FoldoutContent");
    Register<FoldoutToggle, Component>("FoldoutToggle");
    Register<SafeArea, Component>("SafeArea");
    Register<ScreenKeptLabel, Component>("ScreenKeptLabel");
    Register<ProgressBar, Component>("ProgressBar");
    // The leading :: is needed: inside Zembrin::Tessel::UI a plain Tessel would find
    // Zembrin::Tessel, which is another namespace.
    Register<::Tessel::Core::Snippets::Tutorial::TutorialController, Component>(
        "TutorialController");
}

}  // namespace Zembrin::Tessel::UI
