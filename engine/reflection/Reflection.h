#pragma once

// How a type shows its fields to the engine. A serializable type lists its
// fields once, in declaration order:
//
//     template <class V>
//     void Reflect(V& v) {
//         v.Field("speed", speed);
//         v.Field("_guid", _guid, "Guid");  // an old key still read
//     }
//
// The same list drives the save file's record serializer, asset and scene
// loading, copying templates and the asset checker. A record may also have
// OnBeforeStore() and OnAfterLoad(), called around storing and
// after loading. A wrapper that stores only its value (a reactive value)
// offers SerializedValue().
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

namespace Reflection {
struct ProbeVisitor {
    template <class T>
    void Field(const char*, T&, const char* = nullptr) {}
};
}  // namespace Reflection

template <class T>
concept Reflectable = requires(T& t, Reflection::ProbeVisitor& v) {
    t.Reflect(v);
};

template <class T>
concept WrapsValue = requires(T& t) {
    t.SerializedValue();
};

template <class T>
concept HasBeforeSerialize = requires(T& t) {
    t.OnBeforeStore();
};

template <class T>
concept HasAfterDeserialize = requires(T& t) {
    t.OnAfterLoad();
};

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// A list whose elements keep their concrete type: std::vector<std::shared_ptr<Base>>.
template <class T>
struct IsPolymorphicList : std::false_type {};
template <class T, class A>
struct IsPolymorphicList<std::vector<std::shared_ptr<T>, A>> : std::true_type {};

template <class T>
inline constexpr bool IsOptionalString = std::is_same_v<T, std::optional<std::string>>;

template <class T>
inline constexpr bool IsNumber =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
void CallBeforeStore(T& record) {
    if constexpr (HasBeforeSerialize<T>) {
        record.OnBeforeStore();
    }
}

template <class T>
void CallAfterLoad(T& record) {
    if constexpr (HasAfterDeserialize<T>) {
        record.OnAfterLoad();
    }
}

}  // namespace Engine
