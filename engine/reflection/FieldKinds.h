#pragma once

// The one description of what a reflected field can be. Every visitor of
// fields (loading assets and scenes, which the asset checker runs; copying
// templates; re-pointing references in copies; the save file's serializer)
// asks KindOf<T> and handles the kinds it knows, so that a new kind is
// classified here once and a visitor that cannot handle it fails to compile.
//
// Kinds whose types live in a higher layer (assets, templates, object
// references, bindings) are claimed by a FieldTraits specialisation in that
// layer, beside the type: this layer includes neither assets nor objects.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/reflection/Reflection.h"

namespace Engine {

enum class FieldKind {
    None,             // not a field: a visitor refuses it
    Flag,             // bool
    Number,           // integers and floating point numbers
    Enum,             // stored as its underlying number
    Text,             // std::string
    OptionalText,     // std::optional<std::string>: null when absent
    Vector,           // Vector2, Vector3, Vector4
    Rotation,         // Quaternion
    Colour,           // Color
    List,             // std::vector of any other kind
    Record,           // a type with Reflect: a nested list of fields
    Wrapped,          // stores only its value: reactive values, asset addresses
    AssetRef,         // a pointer to an asset, written as its path
    Template,         // a pointer to an object template, written as its path
    ObjectRef,        // Ref<T> to a scene object or component, written as its path
    Polymorphic,      // std::shared_ptr<Base> to a registered concrete type
    PolymorphicList,  // std::vector<std::shared_ptr<Base>>: elements keep their type
    Binding,          // calls a file binds to an event: object path, component, method
};

// Kinds stored as one JSON scalar, the same in asset files and the save file.
constexpr bool IsScalar(FieldKind kind) {
    return kind == FieldKind::Flag || kind == FieldKind::Number || kind == FieldKind::Enum ||
           kind == FieldKind::Text || kind == FieldKind::OptionalText;
}

// Kinds that hold no other field and no object: nothing inside to visit.
constexpr bool IsLeaf(FieldKind kind) {
    return IsScalar(kind) || kind == FieldKind::Vector || kind == FieldKind::Rotation ||
           kind == FieldKind::Colour || kind == FieldKind::AssetRef || kind == FieldKind::Template;
}

// A wrapper that stores only its value offers SerializedValue(), const and not.
template <class T>
concept WrapsValue = requires(T& t) {
    t.SerializedValue();
};

namespace Detail {
template <class T>
constexpr FieldKind PlainKind() {
    if constexpr (std::is_same_v<T, bool>) {
        return FieldKind::Flag;
    } else if constexpr (std::is_enum_v<T>) {
        return FieldKind::Enum;
    } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, char>) {
        return FieldKind::Number;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return FieldKind::Text;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return FieldKind::OptionalText;
    } else if constexpr (WrapsValue<T>) {
        return FieldKind::Wrapped;
    } else if constexpr (Reflectable<T>) {
        return FieldKind::Record;
    } else {
        return FieldKind::None;
    }
}
}  // namespace Detail

// What a field type is, and what each kind needs to know of it: a list's
// Element, a polymorphic field's Base, a reference's Target, a vector's count.
template <class T>
struct FieldTraits {
    static constexpr FieldKind kind = Detail::PlainKind<T>();
};

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static constexpr size_t count = N;
};
template <>
struct FieldTraits<Quaternion> {
    static constexpr FieldKind kind = FieldKind::Rotation;
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Colour;
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
    static constexpr FieldKind kind = FieldKind::List;
    using Element = T;
};
template <class T, class A>
struct FieldTraits<std::vector<std::shared_ptr<T>, A>> {
    static constexpr FieldKind kind = FieldKind::PolymorphicList;
    using Element = std::shared_ptr<T>;
    using Base = T;
};
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static constexpr FieldKind kind = FieldKind::Polymorphic;
    using Base = T;
};

// The kind of a field type; a const field has the kind of its type.
template <class T>
inline constexpr FieldKind KindOf = FieldTraits<std::remove_cv_t<T>>::kind;

// For a visitor's last branch: the kind shows in the compiler's message.
template <FieldKind K>
inline constexpr bool kUnhandledKind = false;

// The stored value of a Wrapped field.
template <class T>
decltype(auto) WrappedValue(T& wrapper) {
    return wrapper.SerializedValue();
}

// Calls fn(element, index) for each element of a List or PolymorphicList.
// Flags in a std::vector<bool> are proxies: each is handed over as a bool and
// written back, so that visitors need no case of their own for them.
template <class List, class Fn>
void ForEachElement(List& list, Fn&& fn) {
    using Element = typename FieldTraits<std::remove_cv_t<List>>::Element;
    if constexpr (std::is_same_v<Element, bool>) {
        for (size_t i = 0; i < list.size(); ++i) {
            bool flag = list[i];
            if constexpr (std::is_const_v<List>) {
                fn(std::as_const(flag), i);
            } else {
                fn(flag, i);
                list[i] = flag;
            }
        }
    } else {
        for (size_t i = 0; i < list.size(); ++i) {
            fn(list[i], i);
        }
    }
}

}  // namespace Engine
