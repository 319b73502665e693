#pragma once

// How a type shows its fields to the engine. A serializable type lists its
// fields once, in declaration order, in a static Reflect that takes the
// record, so that the same list serves a record and a const record:
//
//     template <class Self, class V>
//     static void Reflect(Self& self, V& v) {
//         v.Field("speed", self.speed);
//         v.Field("_guid", self._guid, "Guid");  // an old key still read
//     }
//
// The same list drives the save file's record serializer, asset and scene
// loading, copying templates and the asset checker; FieldKinds.h says what
// each field is. A record may also have OnBeforeStore() const and
// OnAfterLoad(), called around storing and after loading.
#include <type_traits>

namespace Engine {

namespace Reflection {
struct ProbeVisitor {
    template <class T>
    void Field(const char*, T&, const char* = nullptr) {}
};
}  // namespace Reflection

template <class T>
concept Reflectable = requires(T& t, Reflection::ProbeVisitor& v) {
    std::remove_cv_t<T>::Reflect(t, v);
};

// Shows every field of `record` to `visitor`; a const record shows them const.
template <class T, class V>
void ReflectFields(T& record, V& visitor) {
    std::remove_cv_t<T>::Reflect(record, visitor);
}

template <class T>
concept HasBeforeStore = requires(const T& t) {
    t.OnBeforeStore();
};

template <class T>
concept HasAfterLoad = requires(T& t) {
    t.OnAfterLoad();
};

// Storing reads a record: a hook that refreshes what it stores is const.
template <class T>
void CallBeforeStore(const T& record) {
    static_assert(
        HasBeforeStore<T> || !requires(T & t) { t.OnBeforeStore(); },
        "OnBeforeStore is const: storing does not change a record");
    if constexpr (HasBeforeStore<T>) {
        record.OnBeforeStore();
    }
}

template <class T>
void CallAfterLoad(T& record) {
    if constexpr (HasAfterLoad<T>) {
        record.OnAfterLoad();
    }
}

}  // namespace Engine
