#pragma once

// Re-pointing object references inside copies at the copies (instantiating
// templates and scenes).
#include <cstddef>
#include <unordered_map>

#include "engine/objects/Object.h"
#include "engine/reflection/FieldKinds.h"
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
        constexpr FieldKind kind = KindOf<T>;
        if constexpr (kind == FieldKind::ObjectRef) {
            using Target = typename FieldTraits<T>::Target;
            if (auto it = _map.find(value.Get()); it != _map.end()) {
                value = dynamic_cast<Target*>(it->second);
            }
        } else if constexpr (kind == FieldKind::List || kind == FieldKind::PolymorphicList) {
            ForEachElement(value, [&](auto& element, size_t) { Visit(element); });
        } else if constexpr (kind == FieldKind::Polymorphic) {
            using Base = typename FieldTraits<T>::Base;
            if (value) {
                if (auto remap = RemapFunctions<Base>::FindFor(*value)) {
                    remap(*value, *this);
                }
            }
        } else if constexpr (kind == FieldKind::Wrapped) {
            Visit(WrappedValue(value));
        } else if constexpr (kind == FieldKind::Record) {
            ReflectFields(value, *this);
        } else if constexpr (kind == FieldKind::Binding) {
            value.VisitTargets(*this);
        } else if constexpr (!IsLeaf(kind)) {
            static_assert(kUnhandledKind<kind>, "this field kind cannot be re-pointed");
        }
    }

private:
    const std::unordered_map<const Object*, Object*>& _map;
};

}  // namespace Engine
