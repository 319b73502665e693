#pragma once

namespace Zembrin::Tessel::Backbone {

// Registers the backbone's asset and component kinds for asset files.
void RegisterBackboneTypes();

}  // namespace Zembrin::Tessel::Backbone
