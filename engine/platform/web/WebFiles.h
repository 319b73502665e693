#pragma once

#include <string>

namespace Engine {

// The data folder in the browser: a folder of the in-memory file system
// that the page mounts on IndexedDB and reads back before the game starts.
// Files written through the engine (the save, the preferences, anything
// written atomically) are copied back to IndexedDB after each write, and
// everything is copied when the page is hidden.
class WebFiles {
public:
    // The folder the page mounted ("/data"); makes it the data folder and
    // copies back after each atomic write.
    static void Use(const std::string& folder);
    // Copies the data folder to IndexedDB now; a copy asked for while one
    // runs follows it, so the last write always reaches lasting storage.
    static void Flush();
};

}  // namespace Engine
