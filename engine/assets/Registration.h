/*
 * Fills per-type tables, keyed by type_index, with functions that take a base reference and cast
 * it to the concrete type. The registry entry creates, copies and tests objects, while the load
 * and remap functions pass the type's fields to a loader or remapper. Connection and
 * settings-check functions are set just for types that qualify at compile time.
 */
#pragma once

// Registering a concrete type under a base so that asset files can name it.
// Include this in the .cpp that registers; it brings in every visitor.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/FieldLoader.h"
#include "engine/objects/Bindings.h"
#include "engine/objects/RefRemapper.h"
#include "engine/reflection/FieldCopy.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

template <class T, class Base>
void Register(std::string name) {
    static_assert(std::is_base_of_v<Base, T>, "a registered type derives from its base");
    const std::type_index type(typeid(T));
    typename TypeRegistry<Base>::Entry entry{
        std::move(name),
        type,
        []() -> std::unique_ptr<Base> { return std::make_unique<T>(); },
        [](Base& to, const Base& from) {
            // Unchecked casts: both objects must really be a T. The test below uses dynamic_cast
            // instead, so it also accepts classes derived from T.
            CopyReflectedFields(static_cast<T&>(to), static_cast<const T&>(from));
        },
        [](const Base& object) { return dynamic_cast<const T*>(&object) != nullptr; },
        ListMethods<T, Base>(),
    };
    TypeRegistry<Base>::Add(std::move(entry));
    LoadFunctions<Base>::Set(type, [](Base& object, FieldLoader& loader, const JsonValue& fields) {
        loader.LoadRecord(fields, static_cast<T&>(object));
    });
    RemapFunctions<Base>::Set(type, [](Base& object, RefRemapper& remapper) {
        ReflectFields(static_cast<T&>(object), remapper);
    });
    if constexpr (std::is_base_of_v<Component, T>) {
        ConnectFunctions::Set(type, [](Component& object, std::vector<Connection>& out) {
            BindingConnector<T> connector(static_cast<T&>(object), out);
            ReflectFields(static_cast<T&>(object), connector);
        });
    }
    // The cast from Component compiles only if a type that checks its settings is itself a
    // component.
    if constexpr (ChecksSettings<T>) {
        CheckFunctions::Set(type, [](const Component& object, SettingsReport& report) {
            static_cast<const T&>(object).CheckSettings(report);
        });
    }
}

}  // namespace Engine
