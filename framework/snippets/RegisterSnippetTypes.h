#pragma once

namespace Zembrin::Tessel::UI {

// Registers the panels, popups, windows and small controls for asset files.
void RegisterSnippetTypes();

}  // namespace Zembrin::Tessel::UI
