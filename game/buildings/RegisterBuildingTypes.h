#pragma once

namespace Zembrin::Bramblewick {

// The buildings' creators, views and popups.
void RegisterBuildingTypes();

}  // namespace Zembrin::Bramblewick
