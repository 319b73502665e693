#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/objects/Component.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Object.h"
#include "engine/ui/Layout.h"

namespace Engine {

class UiMesh;

// One pointer (the mouse or a finger) as the handlers see it, in screen
// pixels with the origin at the bottom left.
struct PointerEventData {
    int32_t pointerId = 0;
    Vector2 position{0.0f};
    Vector2 delta{0.0f};            // since the last event of this pointer
    Vector2 pressPosition{0.0f};    // where it went down
    GameObject* pressed = nullptr;  // the object that took the press, if any
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

// Something drawn on a canvas that can take the pointer: its rectangle is
// where it is hit.
class Graphic : public Component {
public:
    Graphic() { _uiRole = UiRole::Graphic; }
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    template <class V>
    void Reflect(V& v) {
        v.Field("color", color);
        v.Field("raycastTarget", raycastTarget);
    }

    // Adds its triangles over `rect` (canvas units) to the mesh, positions
    // multiplied by `scale`, its colour's alpha by `alpha`. Draws nothing
    // unless a kind of graphic says otherwise.
    virtual void Populate(UiMesh& mesh, const Rect& rect, float scale, float alpha);
};

// Takes the pointer where it lies and draws nothing: keeps touches away
// from what is under it.
class InputBlocker : public Graphic {};

// Hands pointer down, drag, up and click to the topmost element that takes
// input. Pointer events come from the window backend or, headless, from
// tests and the bot; they are handled at the start of the next frame.
class EventSystem final : public IFrameSystem {
public:
    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    static void PointerDown(Vector2 screenPoint, int32_t pointerId = 0);
    static void PointerMove(Vector2 screenPoint, int32_t pointerId = 0);
    static void PointerUp(Vector2 screenPoint, int32_t pointerId = 0);
    // Whether a pointer is down on the screen (over the interface or not).
    static bool IsTouching();
    static bool IsRunning() { return Current() != nullptr; }

    // The topmost graphic that takes input at the point: highest drawing
    // order first, then the one drawn last; groups that do not block input
    // let the pointer through. Null when the point is over nothing.
    static Graphic* Raycast(Vector2 screenPoint);

    void BeginFrame() override;

private:
    enum class Kind { Down, Move, Up };
    struct Queued {
        Kind kind;
        Vector2 position;
        int32_t pointerId;
    };
    struct Pointer {
        PointerEventData data;
        // Weak: what was pressed may be destroyed before the pointer lifts.
        Ref<GameObject> dragTarget;
        Ref<GameObject> upTarget;
        Ref<GameObject> clickTarget;
    };

    void Handle(const Queued& event);
    Pointer* Find(int32_t pointerId);
    static EventSystem& Require();
    static EventSystem* Current();

    std::vector<Queued> _queue;
    std::vector<Pointer> _pointers;
    EventSystem* _previous = nullptr;
};

}  // namespace Engine
