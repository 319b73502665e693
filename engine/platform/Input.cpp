/*
 * Collects key names in one static list until NewFrame empties it. Repeated presses stay as
 * duplicates, and the look-up is an exact, case-sensitive comparison.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace Engine {

namespace {
std::vector<std::string>& Pressed() {
    static std::vector<std::string> keys;
    return keys;
}
}  // namespace

bool Input::WasKeyPressed(std::string_view name) {
    const auto& keys = Pressed();
    return std::find(keys.begin(), keys.end(), name) != keys.end();
}

void Input::PressKey(std::string name) {
    Pressed().push_back(std::move(name));
}

void Input::NewFrame() {
    Pressed().clear();
}

}  // namespace Engine
