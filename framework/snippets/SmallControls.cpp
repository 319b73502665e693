/*
 * Small controls that turn a stored state into what is seen: a toggle, a foldout and a rectangle
 * fitted to the safe area. Each remembers what it last applied or holds, and the foldout and safe
 * area use that to skip work when nothing changed. A foldout passes its state on to its content
 * and its toggle image.
 */
#include "framework/snippets/SmallControls.h"

#include "engine/platform/Screen.h"
#include "engine/ui/Layout.h"

namespace Zembrin::Tessel::UI {

// --- SimpleToggle -----------------------------------------------------------------

void SimpleToggle::OnCreate() {
    // Connected before the initial value is set, so later changes from any source reach the views.
    Keep(_state.ValueChanged().Add(this, &SimpleToggle::SyncState));
    _state = _initialState;
    SyncState(_state.Value());  // right even when the value did not change
}

void SimpleToggle::SyncState(bool state) {
    if (Engine::SceneObject* on = _onView.Get()) {
        on->SetActive(state);
    }
    if (Engine::SceneObject* off = _offView.Get()) {
        off->SetActive(!state);
    }
}

// --- Foldout -------------------------------------------------------------------------

void FoldoutContent::SetFoldedState(bool state) {
    if (state == _isFolded) {
        return;
    }
    _isFolded = state;
    if (Engine::SceneObject* container = _container.Get()) {
        container->SetActive(state);
    }
}

void FoldoutToggle::SetFoldedState(bool state) {
    if (state == _isFolded) {
        return;
    }
    _isFolded = state;
    if (Engine::Image* image = _image.Get()) {
        image->sprite = CurrentSprite();
    }
}

void Foldout::SetFoldedState(bool state) {
    if (state == _isFolded) {
        return;
    }
    _isFolded = state;
    // Both parts are optional, and each compares the state with its own flag, so one already in
    // that state is left alone.
    if (FoldoutContent* content = _content.Get()) {
        content->SetFoldedState(state);
    }
    if (FoldoutToggle* toggle = _toggle.Get()) {
        toggle->SetFoldedState(state);
    }
}

// --- SafeArea ----------------------------------------------------------------------------

void SafeArea::OnActivate() {
    _safeAreaRect = GetComponent<Engine::UiRect>();
    Refresh();
}

void SafeArea::Refresh() {
    // Both are compared because the anchors are computed from both. The remembered screen size
    // starts at zero, so the first refresh on a real screen applies.
    if (Engine::Screen::SafeArea() != _lastSafeArea || Engine::Screen::Size() != _lastScreen) {
        ApplySafeArea();
    }
}

void SafeArea::ApplySafeArea() {
    const Engine::Rect area = Engine::Screen::SafeArea();
    const Engine::Vector2 screen = Engine::Screen::Size();
    if (Engine::UiRect* rect = _safeAreaRect.Get()) {
        const auto [low, high] = Engine::SafeAreaAnchors(area, screen);
        rect->layout.anchorLow = low;
        rect->layout.anchorHigh = high;
    }
    // Remembered even when there is no rectangle, so the work is not repeated on each frame.
    _lastSafeArea = area;
    _lastScreen = screen;
}

}  // namespace Zembrin::Tessel::UI
