#pragma once

// Re-pointing object references inside copies at the copies (instantiating
// templates and scenes).
#include <type_traits>
#include <unordered_map>

#include "engine/objects/Object.h"
#include "engine/reflection/Reflection.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

class RefRemapper;

// How each registered type re-points the references among its fields.
template <class Base>
using RemapFunctions = TypeFunctions<Base, void (*)(Base& object, RefRemapper& remapper)>;

// Re-points object references through a map from originals to copies;
// references to objects outside the map stay as they are.
class RefRemapper {
public:
    explicit RefRemapper(const std::unordered_map<const Object*, Object*>& map) : _map(map) {}

    template <class T>
    void Field(const char*, T& value, const char* = nullptr) {
        Visit(value);
    }

    template <class T>
    void Visit(T& value) {
        if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            if (auto it = _map.find(value.Get()); it != _map.end()) {
                value = dynamic_cast<Target*>(it->second);
            }
        } else if constexpr (IsStdVector<T>::value) {
            if constexpr (!std::is_same_v<typename T::value_type, bool>) {
                for (auto& element : value) {
                    Visit(element);
                }
            }
        } else if constexpr (IsSharedPtr<T>::value) {
            using Base = typename T::element_type;
            if (value) {
                if (auto remap = RemapFunctions<Base>::FindFor(*value)) {
                    remap(*value, *this);
                }
            }
        } else if constexpr (WrapsValue<T>) {
            Visit(value.SerializedValue());
        } else if constexpr (Reflectable<T>) {
            value.Reflect(*this);
        }
    }

private:
    template <class T>
    struct IsRef : std::false_type {};
    template <class U>
    struct IsRef<Ref<U>> : std::true_type {
        using Target = U;
    };

    const std::unordered_map<const Object*, Object*>& _map;
};

}  // namespace Engine
