#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Keys pressed during this frame, by name ("B", "F12"); the window fills it,
// headless runs and tests may press keys themselves.
class Input {
public:
    static bool WasKeyPressed(std::string_view name);
    static void PressKey(std::string name);
    // Forgets this frame's presses.
    static void NewFrame();
};

}  // namespace Engine
