#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"

namespace Engine {

class UiVisual;

// One pointer (the mouse or a finger) as the handlers see it, in screen
// pixels with the origin at the bottom left.
struct PointerEvent {
    int32_t pointer = 0;
    Vector2 position{0.0f};
    Vector2 delta{0.0f};             // since the last event of this pointer
    Vector2 pressedAt{0.0f};         // where it went down
    SceneObject* pressed = nullptr;  // the object that took the press, if any
};

// Takes the pointer: the nearest target on the touched object or above it
// gets the press, every drag of that pointer, its release, and a tap when
// it is released over the same target. A press on a button's label belongs
// to the button.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void OnPress(PointerEvent& /*event*/) {}
    virtual void OnDrag(PointerEvent& /*event*/) {}
    virtual void OnRelease(PointerEvent& /*event*/) {}
    virtual void OnTap(PointerEvent& /*event*/) {}
};

// Hands pointer down, drag, up and click to the topmost element that takes
// input. Pointer events come from the window backend or, headless, from
// tests and the bot; they are handled at the start of the next frame.
class PointerRouter final {
public:
    PointerRouter();
    ~PointerRouter();
    PointerRouter(const PointerRouter&) = delete;
    PointerRouter& operator=(const PointerRouter&) = delete;

    static void Press(Vector2 screenPoint, int32_t pointer = 0);
    static void Move(Vector2 screenPoint, int32_t pointer = 0);
    static void Release(Vector2 screenPoint, int32_t pointer = 0);
    // Whether a pointer is down on the screen (over the interface or not).
    static bool IsTouching();
    // Ends the presses `holder` takes part in as though it had stopped: it
    // gets one release and nothing more from those pointers (a control that
    // is hidden while a finger still holds it).
    static void LetGo(Component* holder);
    static bool IsRunning() { return Current() != nullptr; }

    // The topmost graphic that takes input at the point: highest drawing
    // order first, then the one drawn last; groups that do not block input
    // let the pointer through. Null when the point is over nothing.
    static UiVisual* HitTest(Vector2 screenPoint);

    // Hands the queued pointer events to their targets.
    void Dispatch();
    // A component stopped running: if it holds a press, it gets one release
    // and nothing more from that pointer.
    void OnComponentStopped(Component* component);

private:
    enum class Kind { Down, Move, Up };
    struct Queued {
        Kind kind;
        Vector2 position;
        int32_t pointer;
    };
    struct Pointer {
        PointerEvent data;
        // Weak: what was pressed may be destroyed before the pointer lifts.
        Ref<SceneObject> target;
        // The target's parts that took the press and hold it still.
        std::vector<Ref<Component>> holders;
    };

    void Handle(const Queued& event);
    Pointer* Find(int32_t pointer);
    static PointerRouter& Require();
    static PointerRouter* Current();

    std::vector<Queued> _queue;
    std::vector<Queued> _dispatching;
    std::vector<Pointer> _pointers;
    PointerRouter* _previous = nullptr;
};

}  // namespace Engine
