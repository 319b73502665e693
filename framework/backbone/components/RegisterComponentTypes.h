#pragma once

namespace Zembrin::Tessel::Backbone {

// Registers the profile's common components, the rewards and the balance
// views for asset files.
void RegisterComponentTypes();

}  // namespace Zembrin::Tessel::Backbone
