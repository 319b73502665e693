/*
 * Chooses the folder for saved data from the environment, treating an empty variable like a
 * missing one, and shortens paths for display.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>

namespace Engine {

std::string DefaultDataFolder(const std::string& applicationName) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/" + applicationName;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/" + applicationName;
    }
    return applicationName + "-data";
}

std::string PathForPeople(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        return path;
    }
    std::string prefix(home);
    // Trailing slashes go, so that the test below finds the separator right after the prefix.
    while (prefix.size() > 1 && prefix.back() == '/') {
        prefix.pop_back();
    }
    // The slash keeps "/home/me2" from matching "/home/me".
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path[prefix.size()] == '/') {
        return "~" + path.substr(prefix.size());
    }
    return path;
}

}  // namespace Engine
