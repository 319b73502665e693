#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/ui/Layout.h"

namespace Engine {

class UiMesh;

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

// Something drawn on a canvas that can take the pointer: its rectangle is
// where it is hit.
class UiVisual : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool takesPointer = true;

    template <class V>
    void Reflect(V& v) {
        v.Field("color", color);
        v.Field("takesPointer", takesPointer);
    }

    // Adds its triangles over `rect` (canvas units) to the mesh, positions
    // multiplied by `scale`, its colour's alpha by `alpha`. Draws nothing
    // unless a kind of graphic says otherwise.
    virtual void Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha);
};

// Takes the pointer where it lies and draws nothing: keeps touches away
// from what is under it.
class InputBlocker : public UiVisual {};

// Hands pointer down, drag, up and click to the topmost element that takes
// input. Pointer events come from the window backend or, headless, from
// tests and the bot; they are handled at the start of the next frame.
class PointerRouter final : public IFrameSystem {
public:
    PointerRouter();
    ~PointerRouter() override;
    PointerRouter(const PointerRouter&) = delete;
    PointerRouter& operator=(const PointerRouter&) = delete;

    static void Press(Vector2 screenPoint, int32_t pointer = 0);
    static void Move(Vector2 screenPoint, int32_t pointer = 0);
    static void Release(Vector2 screenPoint, int32_t pointer = 0);
    // Whether a pointer is down on the screen (over the interface or not).
    static bool IsTouching();
    static bool IsRunning() { return Current() != nullptr; }

    // The topmost graphic that takes input at the point: highest drawing
    // order first, then the one drawn last; groups that do not block input
    // let the pointer through. Null when the point is over nothing.
    static UiVisual* HitTest(Vector2 screenPoint);

    void BeginFrame() override;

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
    };

    void Handle(const Queued& event);
    Pointer* Find(int32_t pointer);
    static PointerRouter& Require();
    static PointerRouter* Current();

    std::vector<Queued> _queue;
    std::vector<Pointer> _pointers;
    PointerRouter* _previous = nullptr;
};

}  // namespace Engine
