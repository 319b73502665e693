/*
 * Keeps typed settings in one map in memory, and a random device identifier in a file of its own.
 * The getters, the setters and Save go through Loaded, which reads the settings file once and then
 * hands out the map. Changes reach the disk only when Save writes the whole map, so a Reload
 * before that loses them. The identifier has its own cache and is written as soon as it is made.
 */
#include "engine/services/Preferences.h"

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <variant>

#include <fmt/core.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/serialization/Json.h"

namespace Engine {

namespace {

using Value = std::variant<int32_t, float, std::string>;

struct Store {
    bool loaded = false;
    std::map<std::string, Value> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string PrefsPath() {
    return Application::DataFolder() + "/preferences.json";
}

// The file: {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}.
Store& Loaded() {
    Store& s = TheStore();
    if (s.loaded) {
        return s;
    }
    // Set before the read, so that a missing or broken file is not tried, and its error not
    // logged, at every access.
    s.loaded = true;
    // After a Reload the map still holds the old values; without this, keys no longer in the file
    // would survive.
    s.values.clear();
    const std::string path = PrefsPath();
    if (!FileExists(path)) {
        return s;
    }
    try {
        const JsonValue doc = ParseJson(ReadAllText(path), path);
        if (!doc.IsObject()) {
            throw BadFormat(path + ": expected an object of keys");
        }
        for (const auto& [key, entry] : doc.Members()) {
            if (const JsonValue* i = entry.Find("int"); i && i->IsNumber()) {
                // An empty result leaves the key out of the map, so GetInt gives its fallback.
                if (auto v = JsonToInt64(i->Text())) {
                    s.values[key] = static_cast<int32_t>(*v);
                }
            } else if (const JsonValue* f = entry.Find("float"); f && f->IsNumber()) {
                s.values[key] = JsonToFloat(f->Text());
            } else if (const JsonValue* t = entry.Find("string"); t && t->IsString()) {
                s.values[key] = t->Text();
            } else {
                Log::Warning(fmt::format("{}: the preference \"{}\" is not understood", path, key));
            }
        }
    } catch (const std::exception& e) {
        // Unreadable preferences start over; the file is left as it is until a save.
        Log::Error(e.what());
    }
    return s;
}

// T comes from the type of the fallback, so each getter looks for exactly the type it returns.
template <class T>
T Get(const std::string& key, T fallback) {
    auto& values = Loaded().values;
    auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    // Nothing is converted: after SetInt("volume", 3), GetFloat("volume", 0.5f) gives 0.5. A
    // setter replaces the type along with the value.
    if (const T* v = std::get_if<T>(&it->second)) {
        return *v;
    }
    return fallback;
}

}  // namespace

int32_t Preferences::GetInt(const std::string& key, int32_t fallback) {
    return Get(key, fallback);
}
void Preferences::SetInt(const std::string& key, int32_t value) {
    Loaded().values[key] = value;
}
float Preferences::GetFloat(const std::string& key, float fallback) {
    return Get(key, fallback);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Loaded().values[key] = value;
}
std::string Preferences::GetString(const std::string& key, const std::string& fallback) {
    return Get(key, fallback);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Loaded().values[key] = value;
}
bool Preferences::Has(const std::string& key) {
    return Loaded().values.count(key) > 0;
}
void Preferences::Remove(const std::string& key) {
    Loaded().values.erase(key);
}
void Preferences::RemoveAll() {
    Loaded().values.clear();
}
void Preferences::Reload() {
    TheStore().loaded = false;
}

bool Preferences::Save() {
    JsonValue doc = JsonValue::Object();
    // Going through Loaded matters when Save or a setter is the first use: the file's other keys
    // are read before it is written over.
    for (const auto& [key, value] : Loaded().values) {
        JsonValue entry = JsonValue::Object();
        // The stored type picks the name inside the entry, and Loaded picks the type back from
        // that name. A float of 3 therefore returns as a float, not an integer.
        if (const auto* i = std::get_if<int32_t>(&value)) {
            entry.Set("int", JsonValue::Number(*i));
        } else if (const auto* f = std::get_if<float>(&value)) {
            std::string text;
            AppendJsonNumber(text, std::isfinite(*f) ? *f : 0.0f);  // JSON has no NaN
            entry.Set("float", JsonValue::NumberText(text));
        } else {
            entry.Set("string", JsonValue::String(std::get<std::string>(value)));
        }
        doc.Set(key, std::move(entry));
    }
    try {
        WriteAllTextAtomic(PrefsPath(), doc.Dump(2));
        return true;
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return false;
    }
}

namespace {
std::optional<std::string>& CachedId() {
    static std::optional<std::string> id;
    return id;
}
}  // namespace

const std::string& Device::UniqueId() {
    auto& id = CachedId();
    if (id) {
        return *id;
    }
    const std::string path = Application::DataFolder() + "/device-id";
    try {
        if (FileExists(path)) {
            std::string text = ReadAllText(path);
            // The file is written with a closing newline, which would spoil the length check
            // below.
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
                text.pop_back();
            }
            // 32 is the length made below. A text of another length is passed over, and a new
            // identifier is written in its place.
            if (text.size() == 32) {
                id = text;
                return *id;
            }
        }
    } catch (const std::exception& e) {
        Log::Warning(e.what());
    }
    std::random_device device;
    std::string made;
    for (int i = 0; i < 4; ++i) {
        // Zero padding keeps each part at eight digits, so 0x2a becomes "0000002a" and four parts
        // make the 32 characters checked on reading.
        made += fmt::format("{:08x}", device());
    }
    try {
        WriteAllTextAtomic(path, made + "\n");
    } catch (const std::exception& e) {
        Log::Warning(std::string(e.what()) + "; the identifier lasts this run only");
    }
    // Cached even when the write failed, so later calls in this run get the same identifier.
    id = made;
    return *id;
}

void Device::ForgetCachedIdentifier() {
    // The next UniqueId reads the file again. UniqueId returns a reference into this cache, so one
    // obtained earlier must not be used after the reset.
    CachedId().reset();
}

}  // namespace Engine
