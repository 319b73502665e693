#pragma once

#include <string>

namespace Engine {

// The per-user folder for an application's saved data:
// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>, else ./<app>-data.
std::string DefaultDataFolder(const std::string& applicationName);

}  // namespace Engine
