#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/objects/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"

namespace Zembrin::Bramblewick::Harvesting {

enum class AxisOptions : int32_t { Both = 0, Horizontal = 1, Vertical = 2 };

// An on-screen stick. Its own rectangle is the touch area (it needs a
// graphic that takes the pointer); the background's centre is the origin of
// the input and the handle shows it.
class Joystick : public Engine::Component, public Engine::PointerTarget {
public:
    Engine::EventView<> Dragged() { return _dragged; }
    float handleRange = 1.0f;  // of the background's radius
    float deadZone = 0.0f;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    Engine::Ref<Engine::UiRect> background;
    Engine::Ref<Engine::UiRect> handle;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("handleRange", self.handleRange);
        v.Field("deadZone", self.deadZone);
        v.Field("axisOptions", self.axisOptions);
        v.Field("snapX", self.snapX);
        v.Field("snapY", self.snapY);
        v.Field("background", self.background);
        v.Field("handle", self.handle);
    }

    Engine::Vector2 Input() const { return _input; }
    float Horizontal() const { return snapX ? Snap(_input.x) : _input.x; }
    float Vertical() const { return snapY ? Snap(_input.y) : _input.y; }

    void OnPress(Engine::PointerEvent& data) override;
    void OnDrag(Engine::PointerEvent& data) override;
    void OnRelease(Engine::PointerEvent& data) override;

protected:
    void OnStart() override;
    bool Works() const { return _canvas != nullptr; }
    Engine::Canvas* _canvas = nullptr;

private:
    // A snapped axis is -1, 0 or 1: pushed at least halfway it counts whole.
    static float Snap(float value);

    Engine::Vector2 _input{0.0f};
    Engine::Event<> _dragged;
};

// Stays where it is placed, and is drawn there.
class FixedJoystick final : public Joystick {};

// Has no place of its own: wherever the finger goes down in its touch area
// becomes its centre for that touch. It is never drawn.
class FloatingJoystick final : public Joystick {
public:
    void OnPress(Engine::PointerEvent& data) override;

protected:
    void OnStart() override;
};

}  // namespace Zembrin::Bramblewick::Harvesting
