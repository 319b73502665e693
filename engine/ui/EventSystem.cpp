#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/objects/Scene.h"
#include "engine/objects/Transform.h"
#include "engine/objects/World.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {
EventSystem* g_events = nullptr;

// The nearest handler of kind H on the object or above it: a press on a
// button's label belongs to the button.
template <class H>
GameObject* HandlerFor(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<H*>(c.get()) && c->Enabled() && !c->IsDestroyed()) {
                return o;
            }
        }
    }
    return nullptr;
}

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

bool EventSystem::IsTouching() {
    return g_events && !g_events->_pointers.empty();
}

namespace {
// What an object inherits from above it while the raycast walks down.
struct Walk {
    Rect parent;  // the parent's rectangle in canvas units
    float scale = 1.0f;
    int order = 0;
    GroupEffect group;
    bool inCanvas = false;
};

struct Best {
    Vector2 point;
    Graphic* graphic = nullptr;
    int order = 0;
};

// One walk down each tree: every rectangle is laid out once from its parent's,
// and depth first is drawing order within a canvas (later is on top).
void Visit(const GameObject& object, Walk walk, Best& best) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
    const CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (component->IsDestroyed()) {
            continue;
        }
        switch (component->GetUiRole()) {
            case Component::UiRole::None:
                break;
            case Component::UiRole::Rect:
                rect = static_cast<const RectTransform*>(component);
                break;
            case Component::UiRole::Graphic:
                graphic = graphic ? graphic : static_cast<Graphic*>(component);
                break;
            case Component::UiRole::Canvas:
                canvas = static_cast<const Canvas*>(component);
                break;
            case Component::UiRole::Group:
                group = static_cast<const CanvasGroup*>(component);
                break;
        }
    }
    if (canvas && !walk.inCanvas) {
        walk.inCanvas = true;
        walk.scale = canvas->ScaleFactor();
        walk.order = canvas->sortingOrder;
        walk.parent = canvas->Area();  // a root canvas covers the screen
    } else {
        if (canvas && canvas->overrideSorting) {
            walk.order = canvas->sortingOrder;
        }
        if (rect) {
            walk.parent = LayoutRect(walk.parent, rect->layout);
        }
    }
    if (group && group->Enabled()) {
        walk.group = (group->ignoreParentGroups ? GroupEffect{} : walk.group).With(*group);
    }
    if (graphic && rect && walk.inCanvas && graphic->raycastTarget && graphic->Enabled() &&
        walk.group.blocksRaycasts &&
        Rect{walk.parent.min * walk.scale, walk.parent.size * walk.scale}.Contains(best.point) &&
        (!best.graphic || walk.order >= best.order)) {
        best.graphic = graphic;
        best.order = walk.order;
    }
    for (size_t i = 0; i < object.GetTransform()->ChildCount(); ++i) {
        Visit(*object.GetTransform()->GetChild(i)->GetGameObject(), walk, best);
    }
}
}  // namespace

Graphic* EventSystem::Raycast(Vector2 screenPoint) {
    World* world = World::Current();
    if (!world) {
        return nullptr;
    }
    Best best;
    best.point = screenPoint;
    for (Scene* scene : world->Scenes()) {
        for (GameObject* root : scene->RootObjects()) {
            Visit(*root, Walk{}, best);
        }
    }
    return best.graphic;
}

void EventSystem::BeginFrame() {
    std::vector<Queued> events;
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
            PointerEventData data = pointer->data;
            GameObject* up = pointer->upTarget.Get();
            GameObject* click = pointer->clickTarget.Get();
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
