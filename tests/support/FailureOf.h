#pragma once

#include <string>

#include "engine/core/Exceptions.h"

namespace Testing {

// The message of the engine failure that `f` raises, or "(nothing thrown)".
template <class F>
std::string FailureOf(F&& f) {
    try {
        f();
    } catch (const Engine::Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace Testing
