/*
 * Formats exceptions as log text, with the kind in front.
 */
#include "engine/core/Exceptions.h"

namespace Engine {

std::string Exception::ToString() const {
    // A default KeyNotFound gives "KeyNotFound: No entry has that key."
    return std::string(KindName()) + ": " + _message;
}

std::string ExceptionText(const std::exception& e) {
    if (auto* engineException = dynamic_cast<const Exception*>(&e)) {
        return engineException->ToString();
    }
    return std::string("std::exception: ") + e.what();
}

}  // namespace Engine
