/*
 * Takes the first of two environment variables that is set and not empty, else a relative name; it
 * creates no folder.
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

}  // namespace Engine
