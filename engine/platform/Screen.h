#pragma once

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace Engine {

// The screen the game draws on, in pixels, origin at the bottom left. The
// window backend reports its drawable size every frame; headless runs keep
// the portrait phone size the interface is laid out for.
class Screen {
public:
    static Vector2 Size();
    // The part of the screen that no notch, rounded corner or home bar
    // covers; the whole screen unless the platform says otherwise.
    static Rect SafeArea();

    // For the platform backends and tests. A safe area set once follows
    // later size changes only if it is reset.
    static void SetSize(Vector2 pixels);
    static void SetSafeArea(const Rect& area);
    static void ResetSafeArea();
    static void Reset();  // back to 1080 x 1920 with no insets
};

}  // namespace Engine
