#pragma once

#include <string>

namespace Engine {

// The per-user folder for an application's saved data:
// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>, else ./<app>-data.
std::string DefaultDataFolder(const std::string& applicationName);

// A path as a person reads it: under the home folder it begins with "~".
std::string PathForPeople(const std::string& path);

}  // namespace Engine
