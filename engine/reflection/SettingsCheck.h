#pragma once

// A component's own check of its settings as a file gives them: the things
// a designer must keep consistent across objects (a window among the pages
// of its group, say). The asset checker runs it on every component of every
// scene and template once the file's references are resolved, and reports
// each problem with the file and the component's place:
//
//     void CheckSettings(SettingsReport& report) const {
//         if (_pages.empty()) report.Problem("_pages", "a group needs a page");
//     }
#include <string>
#include <utility>
#include <vector>

#include "engine/reflection/TypeRegistry.h"

namespace Engine {

class Component;

class SettingsReport {
public:
    struct Entry {
        std::string field;  // the component's field it is about, or empty
        std::string message;
    };

    void Problem(std::string field, std::string message) {
        _entries.push_back({std::move(field), std::move(message)});
    }
    const std::vector<Entry>& Entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

template <class T>
concept ChecksSettings = requires(const T& t, SettingsReport& report) {
    t.CheckSettings(report);
};

// How each registered component type that checks itself is checked.
using CheckFunctions = TypeFunctions<Component, void (*)(const Component&, SettingsReport&)>;

}  // namespace Engine
