#pragma once

namespace Zembrin::Tessel::Backbone {

// Registers the stat models and the stats' creators for asset files.
void RegisterStatsTypes();

}  // namespace Zembrin::Tessel::Backbone
