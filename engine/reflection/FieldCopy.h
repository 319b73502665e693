#pragma once

// Copying the reflected fields of one object onto another of the same type
// (instantiating templates).
#include <memory>
#include <vector>

#include "engine/reflection/Reflection.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

namespace Detail {

template <class T>
void DeepCopy(T& to, const T& from);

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
    if constexpr (IsSharedPtr<T>::value) {
        to = ClonePolymorphic(from);
    } else if constexpr (IsPolymorphicList<T>::value) {
        to.clear();
        to.reserve(from.size());
        for (const auto& element : from) {
            to.push_back(ClonePolymorphic(element));
        }
    } else {
        to = from;
    }
}

// Gathers the address of every top-level field, in order.
class FieldAddressCollector {
public:
    struct Slot {
        void* address;
        void (*assign)(void* to, const void* from);
    };
    explicit FieldAddressCollector(std::vector<Slot>& slots) : _slots(slots) {}

    template <class T>
    void Field(const char*, T& value, const char* = nullptr) {
        _slots.push_back({&value, [](void* to, const void* from) {
                              DeepCopy(*static_cast<T*>(to), *static_cast<const T*>(from));
                          }});
    }

private:
    std::vector<Slot>& _slots;
};

}  // namespace Detail

// Copies the reflected fields of `from` onto `to` (both of type T).
template <class T>
void CopyReflectedFields(T& to, const T& from) {
    using Slot = Detail::FieldAddressCollector::Slot;
    thread_local std::vector<Slot> toSlots;
    thread_local std::vector<Slot> fromSlots;
    toSlots.clear();
    fromSlots.clear();
    Detail::FieldAddressCollector toCollector(toSlots);
    Detail::FieldAddressCollector fromCollector(fromSlots);
    to.Reflect(toCollector);
    const_cast<T&>(from).Reflect(fromCollector);
    for (size_t i = 0; i < toSlots.size() && i < fromSlots.size(); ++i) {
        toSlots[i].assign(toSlots[i].address, fromSlots[i].address);
    }
}

}  // namespace Engine
