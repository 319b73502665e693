#pragma once

namespace Zembrin::Bramblewick {

// Registers the analytics sender.
void RegisterAnalyticsTypes();

}  // namespace Zembrin::Bramblewick
