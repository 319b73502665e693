/*
 * Turns queued pointer events into calls on handler components. The static calls only append to
 * the current instance's queue; BeginFrame drains it in order through Handle. A press is matched
 * by Raycast to the topmost graphic, then the nearest handlers at or above it are stored with the
 * pointer, so later moves and the release go to those objects wherever the pointer is by then. A
 * pointer is tracked from its handled down to its up.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiWalk.h"

namespace Engine {

namespace {
EventSystem* g_events = nullptr;

// The nearest handler of kind H on the object or above it: a press on a
// button's label belongs to the button.
template <class H>
GameObject* HandlerFor(GameObject* object) {
    // Climbs only until one object has a live, enabled H, so each kind of handler may be found at
    // a different level.
    for (GameObject* o = object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<H*>(c.get()) && c->Enabled() && !c->IsDestroyed()) {
                return o;
            }
        }
    }
    return nullptr;
}

// Calls every live, enabled H on this one object, without climbing further; a null target means
// nobody took the event.
template <class H, class F>
void Send(GameObject* target, F&& call) {
    if (!target) {
        return;
    }
    for (const auto& c : target->Components()) {
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->Enabled() && !c->IsDestroyed()) {
            call(*h);
        }
    }
}
}  // namespace

// Instances nest: the newest becomes current and its destructor restores the one before, so they
// must be destroyed in reverse order of creation.
EventSystem::EventSystem() : _previous(g_events) {
    g_events = this;
}

EventSystem::~EventSystem() {
    g_events = _previous;
}

EventSystem* EventSystem::Current() {
    return g_events;
}

EventSystem& EventSystem::Require() {
    if (!g_events) {
        throw InvalidOperationException("The event system is not running");
    }
    return *g_events;
}

void EventSystem::PointerDown(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Down, p, id});
}
void EventSystem::PointerMove(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Move, p, id});
}
void EventSystem::PointerUp(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Up, p, id});
}

void Graphic::Populate(UiMesh&, const Rect&, float, float) {}

bool EventSystem::IsTouching() {
    // Counts handled presses only: a down still waiting in the queue does not show until
    // BeginFrame has run.
    return g_events && !g_events->_pointers.empty();
}

namespace {
struct Best {
    Vector2 point;
    Graphic* graphic = nullptr;
    int order = 0;
};

// One walk down each tree; depth first is drawing order within a canvas
// (later is on top). World-space canvases take no pointer.
void Visit(const GameObject& object, const UiWalk& above, Best& best) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    const UiParts parts = UiPartsOf(object);
    // The world-space test applies only to a canvas not already inside another one. Returning here
    // drops the whole subtree, children included.
    if (parts.Hidden() || (parts.canvas && !above.InCanvas() && parts.canvas->worldSpace)) {
        return;
    }
    const UiWalk walk = above.Enter(parts);
    Graphic* graphic = parts.graphic;
    // The walked rectangle is in canvas units, so it is multiplied by the scale to compare with
    // the point in pixels. With >= a later graphic of equal order replaces an earlier one, which
    // matches drawing order.
    if (graphic && parts.rect && walk.InCanvas() && graphic->raycastTarget && graphic->Enabled() &&
        walk.group.blocksRaycasts &&
        Rect{walk.rect.min * walk.scale, walk.rect.size * walk.scale}.Contains(best.point) &&
        (!best.graphic || walk.order >= best.order)) {
        best.graphic = graphic;
        best.order = walk.order;
    }
    for (const auto& child : object.Children()) {
        Visit(*child, walk, best);
    }
}
}  // namespace

Graphic* EventSystem::Raycast(Vector2 screenPoint) {
    Best best;
    best.point = screenPoint;
    // One Best is shared by all the walks, so graphics of different canvases compete by order.
    ForEachRootCanvas([&](const Canvas& canvas, const UiWalk& above) {
        Visit(*canvas.GetGameObject(), above, best);
    });
    return best.graphic;
}

void EventSystem::BeginFrame() {
    std::vector<Queued> events;
    // Handlers may queue new events while the loop runs; those land in the emptied queue and wait
    // for the next frame.
    events.swap(_queue);
    for (const Queued& e : events) {
        Handle(e);
    }
}

EventSystem::Pointer* EventSystem::Find(int32_t pointerId) {
    auto it = std::find_if(_pointers.begin(), _pointers.end(),
                           [&](const Pointer& p) { return p.data.pointerId == pointerId; });
    return it == _pointers.end() ? nullptr : &*it;
}

void EventSystem::Handle(const Queued& event) {
    Pointer* pointer = Find(event.pointerId);
    switch (event.kind) {
        case Kind::Down: {
            if (pointer) {
                return;  // a second down without an up: the first press stands
            }
            _pointers.push_back({});
            pointer = &_pointers.back();
            pointer->data.pointerId = event.pointerId;
            pointer->data.position = pointer->data.pressPosition = event.position;
            Graphic* hit = Raycast(event.position);
            GameObject* over = hit ? hit->GetGameObject() : nullptr;
            // The three targets are looked up separately: a label's press may go to a button while
            // its drag goes to a scroller further up.
            GameObject* down = HandlerFor<IPointerDownHandler>(over);
            pointer->clickTarget = HandlerFor<IPointerClickHandler>(over);
            pointer->dragTarget = HandlerFor<IDragHandler>(over);
            pointer->upTarget = down;
            pointer->data.pressed = down ? down : pointer->clickTarget.Get();
            Send<IPointerDownHandler>(down, [&](auto& h) { h.OnPointerDown(pointer->data); });
            break;
        }
        case Kind::Move: {
            if (!pointer) {
                return;  // hovering: nothing takes it
            }
            // The delta must be taken before the position is overwritten: from x 100 to 130 it is
            // 30.
            pointer->data.delta = event.position - pointer->data.position;
            pointer->data.position = event.position;
            Send<IDragHandler>(pointer->dragTarget.Get(),
                               [&](auto& h) { h.OnDrag(pointer->data); });
            break;
        }
        case Kind::Up: {
            if (!pointer) {
                return;
            }
            pointer->data.delta = event.position - pointer->data.position;
            pointer->data.position = event.position;
            // Copied because the entry is erased before the handlers run, so IsTouching no longer
            // counts this pointer inside OnPointerUp.
            PointerEventData data = pointer->data;
            GameObject* up = pointer->upTarget.Get();
            GameObject* click = pointer->clickTarget.Get();
            // Subtracting the start of the storage turns the pointer into an index for erase.
            _pointers.erase(_pointers.begin() + (pointer - _pointers.data()));
            Send<IPointerUpHandler>(up, [&](auto& h) { h.OnPointerUp(data); });
            // A click is an up over what took the press.
            Graphic* hit = Raycast(event.position);
            if (click &&
                HandlerFor<IPointerClickHandler>(hit ? hit->GetGameObject() : nullptr) == click) {
                Send<IPointerClickHandler>(click, [&](auto& h) { h.OnPointerClick(data); });
            }
            break;
        }
    }
}

}  // namespace Engine
