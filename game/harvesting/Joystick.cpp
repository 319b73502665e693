/*
 * Turns pointer positions into a stick vector of length at most 1 and moves the handle to show it.
 * A press is treated as a drag, a drag stores the vector and raises the drag event, and a release
 * resets it to zero. The floating variant first moves the background under the touch, then lets
 * the base class measure from it.
 */
#include "game/harvesting/Joystick.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"

namespace Zembrin::Bramblewick::Harvesting {

using Engine::Vector2;

float Joystick::Snap(float value) {
    // Exactly half counts as pushed: 0.5 gives 1, -0.5 gives -1 and 0.49 gives 0.
    if (std::abs(value) < 0.5f) {
        return 0.0f;
    }
    return value > 0.0f ? 1.0f : -1.0f;
}

void Joystick::OnStart() {
    handleRange = std::abs(handleRange);
    deadZone = std::abs(deadZone);
    auto* own = Owner()->GetComponent<Engine::UiRect>();
    _canvas = own ? own->GetCanvas() : nullptr;
    if (!_canvas) {
        Engine::Log::Error("The Joystick is not placed inside a canvas", this);
    }
}

void Joystick::OnPress(Engine::PointerEvent& data) {
    OnDrag(data);
}

void Joystick::OnDrag(Engine::PointerEvent& data) {
    if (!Works() || !background) {
        return;
    }
    const float scale = _canvas->PixelsPerUnit();
    const Engine::Rect area = background->CanvasRect();
    const Vector2 radius = area.size * 0.5f;
    Vector2 input(0.0f);
    if (radius.x > 0.0f && radius.y > 0.0f) {
        // The pointer is in pixels and the rectangle in canvas units, hence the scaling: with
        // radius 100 and scale 2, a touch 100 pixels right of the centre gives 0.5.
        input = (data.position - area.Center() * scale) / (radius * scale);
    }
    if (axisOptions == AxisOptions::Horizontal) {
        input.y = 0.0f;
    } else if (axisOptions == AxisOptions::Vertical) {
        input.x = 0.0f;
    }
    // Measured after the axis filter, so movement along a cleared axis neither passes the dead
    // zone nor shrinks the result.
    const float m = glm::length(input);
    if (m <= deadZone) {
        input = Vector2(0.0f);
    } else if (m > 1.0f) {
        input /= m;
    }
    _input = input;
    if (handle) {
        handle->layout.offset = input * radius * handleRange;
    }
    _dragged.Raise();
}

// Unlike a drag, this raises no event: whoever needs the zero has to read the input again.
void Joystick::OnRelease(Engine::PointerEvent&) {
    _input = Vector2(0.0f);
    if (handle) {
        handle->layout.offset = Vector2(0.0f);
    }
}

void FloatingJoystick::OnStart() {
    Joystick::OnStart();
    if (background) {
        background->Owner()->SetActive(false);
    }
}

void FloatingJoystick::OnPress(Engine::PointerEvent& data) {
    if (Works() && background) {
        // Move the background so that its centre lies under the touch.
        const float scale = _canvas->PixelsPerUnit();
        const Vector2 touch = data.position / scale;
        background->layout.offset += touch - background->CanvasRect().Center();
    }
    Joystick::OnPress(data);
}

}  // namespace Zembrin::Bramblewick::Harvesting
