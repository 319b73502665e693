#pragma once

namespace Zembrin::Tessel::Backbone {

// Registers the backbone's own kinds (the providers, the asset events, the
// profiles, their carrier and manager) for asset files; each folder above
// registers its own.
void RegisterBackboneTypes();

}  // namespace Zembrin::Tessel::Backbone
