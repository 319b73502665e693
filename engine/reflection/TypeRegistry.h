#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflection/Methods.h"

namespace Engine {

// The concrete types that asset files may name, per base: components,
// assets, and records kept in lists whose elements keep their concrete type.
// Types register by name with Register<T>() (see engine/assets/Registration.h).
template <class Base>
class TypeRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::unique_ptr<Base> (*create)();
        void (*copyFields)(Base& to, const Base& from);
        // Whether an object is of this type or one derived from it.
        bool (*isInstance)(const Base& object);
        // What files may bind to, see Methods.h.
        MethodList<Base> methods;
    };

    static void Add(Entry entry) {
        auto& s = Storage();
        if (auto it = s.byName.find(entry.name); it != s.byName.end()) {
            s.entries[it->second] = std::move(entry);
            return;
        }
        s.byName.emplace(entry.name, s.entries.size());
        s.byType.emplace(entry.type, s.entries.size());
        s.entries.push_back(std::move(entry));
    }

    static const Entry* Find(std::string_view name) {
        auto& s = Storage();
        auto it = s.byName.find(std::string(name));
        return it == s.byName.end() ? nullptr : &s.entries[it->second];
    }

    static const Entry* Find(std::type_index type) {
        auto& s = Storage();
        auto it = s.byType.find(type);
        return it == s.byType.end() ? nullptr : &s.entries[it->second];
    }

    static const Entry* FindFor(const Base& object) {
        return Find(std::type_index(typeid(object)));
    }

    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : Storage().entries) {
            names.push_back(e.name);
        }
        return names;
    }

private:
    struct Data {
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> byName;
        std::unordered_map<std::type_index, size_t> byType;
    };
    static Data& Storage() {
        static Data data;
        return data;
    }
};

// One function per registered type for a visitor of a higher layer (loading
// fields, re-pointing references), kept there so that this registry needs to
// know none of them. Register<T>() fills them beside the registry.
template <class Base, class Fn>
class TypeFunctions {
public:
    static void Set(std::type_index type, Fn fn) { Storage()[type] = fn; }

    static Fn Find(std::type_index type) {
        auto& s = Storage();
        auto it = s.find(type);
        return it == s.end() ? nullptr : it->second;
    }

    static Fn FindFor(const Base& object) { return Find(std::type_index(typeid(object))); }

private:
    static std::unordered_map<std::type_index, Fn>& Storage() {
        static std::unordered_map<std::type_index, Fn> functions;
        return functions;
    }
};

}  // namespace Engine
