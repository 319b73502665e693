#pragma once

// Copying the reflected fields of one object onto another of the same type
// (instantiating templates). Fields copy as values, except that polymorphic
// fields get copies of their own; object references inside are re-pointed
// afterwards by the objects' remapper.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/reflection/FieldKinds.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

namespace Detail {

template <class Base>
std::shared_ptr<Base> ClonePolymorphic(const std::shared_ptr<Base>& from) {
    if (!from) {
        return nullptr;
    }
    const auto* entry = TypeRegistry<Base>::FindFor(*from);
    if (!entry) {
        // Unregistered: share it rather than lose it. Registered types copy.
        return from;
    }
    std::shared_ptr<Base> copy = entry->create();
    entry->copyFields(*copy, *from);
    return copy;
}

template <class T>
void DeepCopy(T& to, const T& from) {
    constexpr FieldKind kind = KindOf<T>;
    if constexpr (kind == FieldKind::Polymorphic) {
        to = ClonePolymorphic(from);
    } else if constexpr (kind == FieldKind::PolymorphicList) {
        to.clear();
        to.reserve(from.size());
        for (const auto& element : from) {
            to.push_back(ClonePolymorphic(element));
        }
    } else if constexpr (kind != FieldKind::None) {
        to = from;
    } else {
        static_assert(kUnhandledKind<kind>, "this field kind cannot be copied");
    }
}

// The addresses of the source's top-level fields, in order. Kept on the
// stack of each copy: copying a polymorphic field copies another record
// inside this one.
class SourceFields {
public:
    template <class T>
    void Field(const char*, const T& value, const char* = nullptr) {
        if (_count < _inline.size()) {
            _inline[_count] = &value;
        } else {
            _more.push_back(&value);
        }
        ++_count;
    }
    size_t Count() const { return _count; }
    const void* At(size_t i) const {
        return i < _inline.size() ? _inline[i] : _more[i - _inline.size()];
    }

private:
    std::array<const void*, 24> _inline {};
    std::vector<const void*> _more;
    size_t _count = 0;
};

class FieldAssigner {
public:
    explicit FieldAssigner(const SourceFields& from) : _from(from) {}

    template <class T>
    void Field(const char*, T& value, const char* = nullptr) {
        if (_next < _from.Count()) {
            DeepCopy(value, *static_cast<const T*>(_from.At(_next)));
        }
        ++_next;
    }

private:
    const SourceFields& _from;
    size_t _next = 0;
};

}  // namespace Detail

// Copies the reflected fields of `from` onto `to` (both of type T).
template <class T>
void CopyReflectedFields(T& to, const T& from) {
    Detail::SourceFields source;
    ReflectFields(from, source);
    Detail::FieldAssigner assigner(source);
    ReflectFields(to, assigner);
}

}  // namespace Engine
