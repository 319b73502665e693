#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// Small stored settings by key (integers, floats, texts), kept in
// "preferences.json" in the data folder and written whole on Save (a
// temporary file, then a rename). Read on first use.
class Preferences {
public:
    static int32_t GetInt(const std::string& key, int32_t fallback = 0);
    static void SetInt(const std::string& key, int32_t value);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& fallback = {});
    static void SetString(const std::string& key, const std::string& value);
    static bool Has(const std::string& key);
    static void Remove(const std::string& key);
    static void RemoveAll();
    // Writes the file; a failure is logged and returns false.
    static bool Save();
    // Forgets what was read, so the next use reads the file again.
    static void Reload();
};

// A random identifier made on first use and kept in the data folder.
class Device {
public:
    static const std::string& UniqueId();
    static void ForgetCachedIdentifier();
};

}  // namespace Engine
