#pragma once

namespace Zembrin::Bramblewick {

// The buildings' creators, views and popups, the exchange pad and popup
// and the bridges the home's level opens.
void RegisterBuildingTypes();

}  // namespace Zembrin::Bramblewick
