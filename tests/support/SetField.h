#pragma once

#include <cstring>
#include <type_traits>

#include "engine/reflection/Reflection.h"

namespace Testing {

namespace Detail {
template <class U>
struct FieldSetter {
    const char* name;
    const U& value;
    bool found = false;
    template <class F>
    void Field(const char* field, F& target, const char* = nullptr) {
        if constexpr (std::is_assignable_v<F&, const U&>) {
            if (std::strcmp(field, name) == 0) {
                target = value;
                found = true;
            }
        }
    }
};
}  // namespace Detail

// Sets one reflected field by its name, as an editor would: for wiring
// objects made in code without a file. Returns whether the field was found.
template <class T, class U>
bool SetField(T& object, const char* name, const U& value) {
    Detail::FieldSetter<U> setter{name, value};
    Engine::ReflectFields(object, setter);
    return setter.found;
}

}  // namespace Testing
