/*
 * Keeps the screen size and an optional safe area for the whole process. Without a safe area the
 * answer is built from the current size at each call, so it follows resizing.
 */
#include "engine/platform/Screen.h"

#include <optional>

namespace Engine {

namespace {
const Vector2 kPortraitPhone(1080.0f, 1920.0f);
Vector2 g_size = kPortraitPhone;
std::optional<Rect> g_safeArea;
}  // namespace

Vector2 Screen::Size() {
    return g_size;
}

Rect Screen::SafeArea() {
    return g_safeArea ? *g_safeArea : Rect{Vector2(0.0f), g_size};
}

void Screen::SetSize(Vector2 pixels) {
    // Negative sizes become zero, each axis by itself.
    g_size = glm::max(pixels, Vector2(0.0f));
}

void Screen::SetSafeArea(const Rect& area) {
    g_safeArea = area;
}

void Screen::ResetSafeArea() {
    g_safeArea.reset();
}

void Screen::Reset() {
    g_size = kPortraitPhone;
    g_safeArea.reset();
}

}  // namespace Engine
