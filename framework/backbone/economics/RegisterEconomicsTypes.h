#pragma once

namespace Zembrin::Tessel::Backbone {

// Registers the currencies, and the content table that names them, for
// asset files.
void RegisterEconomicsTypes();

}  // namespace Zembrin::Tessel::Backbone
