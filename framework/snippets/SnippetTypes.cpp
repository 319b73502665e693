#include "framework/snippets/SnippetTypes.h"

#include "engine/assets/Registration.h"
#include "framework/snippets/Panels.h"

namespace Zembrin::Tessel::UI {

void RegisterSnippetTypes() {
    using Engine::Component;
    using Engine::Register;
    Register<Panel, Component>("Panel");
}

}  // namespace Zembrin::Tessel::UI
