#include "engine/ui/PointerRouter.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiVisual.h"
#include "engine/ui/UiWalk.h"

namespace Engine {

namespace {
PointerRouter* g_events = nullptr;

// The nearest pointer target on the object or above it.
SceneObject* TargetFor(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<PointerTarget*>(c.get()) && c->Enabled() && !c->IsDestroyed()) {
                return o;
            }
        }
    }
    return nullptr;
}

// The pointer targets of the object that take a press now.
std::vector<Ref<Component>> HoldersOn(SceneObject* target) {
    std::vector<Ref<Component>> holders;
    if (target) {
        for (const auto& c : target->Components()) {
            if (dynamic_cast<PointerTarget*>(c.get()) && c->Enabled() && !c->IsDestroyed()) {
                holders.emplace_back(c.get());
            }
        }
    }
    return holders;
}

// By index: a holder that stops during the call leaves the list at once. A
// handler that throws is logged against its component, as the world does
// with hooks; the other holders and the frame go on.
template <class F>
void Send(const std::vector<Ref<Component>>& holders, F&& call) {
    for (size_t i = 0; i < holders.size(); ++i) {
        const Ref<Component> holder = holders[i];
        if (Component* c = holder.Get(); c && c->Enabled()) {
            try {
                call(*dynamic_cast<PointerTarget*>(c));
            } catch (const std::exception& e) {
                Log::Exception(e, c);
            }
        }
    }
}
}  // namespace

PointerRouter::PointerRouter() : _previous(g_events) {
    g_events = this;
}

PointerRouter::~PointerRouter() {
    g_events = _previous;
}

PointerRouter* PointerRouter::Current() {
    return g_events;
}

PointerRouter& PointerRouter::Require() {
    if (!g_events) {
        throw InvalidOperation("The event system is not running");
    }
    return *g_events;
}

void PointerRouter::Press(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Down, p, id});
}
void PointerRouter::Move(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Move, p, id});
}
void PointerRouter::Release(Vector2 p, int32_t id) {
    Require()._queue.push_back({Kind::Up, p, id});
}

bool PointerRouter::IsTouching() {
    return g_events && !g_events->_pointers.empty();
}

void PointerRouter::LetGo(Component* holder) {
    if (g_events && holder) {
        g_events->OnComponentStopped(holder);
    }
}

namespace {
struct Best {
    Vector2 point;
    UiVisual* graphic = nullptr;
    int order = 0;
};

// One walk down each tree; depth first is drawing order within a canvas
// (later is on top). World-space canvases take no pointer.
void Visit(const SceneObject& object, const UiWalk& above, Best& best) {
    if (!object.IsActiveInTree()) {
        return;
    }
    const UiParts parts = UiPartsOf(object);
    if (parts.Hidden() || (parts.canvas && !above.InCanvas() && parts.canvas->worldSpace)) {
        return;
    }
    const UiWalk walk = above.Enter(parts);
    if (walk.clipped &&
        !Rect{walk.clip.min * walk.scale, walk.clip.size * walk.scale}.Contains(best.point)) {
        return;  // masked out here, and so is everything under it
    }
    UiVisual* graphic = parts.graphic;
    if (graphic && parts.rect && walk.InCanvas() && graphic->Enabled() && walk.group.blocksInput &&
        Rect{walk.rect.min * walk.scale, walk.rect.size * walk.scale}.Contains(best.point) &&
        (!best.graphic || walk.order >= best.order) && graphic->TakesPointer()) {
        best.graphic = graphic;
        best.order = walk.order;
    }
    for (const auto& child : object.Children()) {
        Visit(*child, walk, best);
    }
}
}  // namespace

UiVisual* PointerRouter::HitTest(Vector2 screenPoint) {
    Best best;
    best.point = screenPoint;
    ForEachRootCanvas(
        [&](const Canvas& canvas, const UiWalk& above) { Visit(*canvas.Owner(), above, best); });
    return best.graphic;
}

void PointerRouter::Dispatch() {
    // Two buffers turn about, so that a frame with touches allocates nothing;
    // events queued while these are handled wait for the next dispatch.
    _dispatching.swap(_queue);
    for (const Queued& e : _dispatching) {
        Handle(e);
    }
    _dispatching.clear();
}

void PointerRouter::OnComponentStopped(Component* component) {
    auto* target = dynamic_cast<PointerTarget*>(component);
    if (!target) {
        return;
    }
    for (Pointer& pointer : _pointers) {
        auto& holders = pointer.holders;
        auto it = std::find(holders.begin(), holders.end(), component);
        if (it == holders.end()) {
            continue;
        }
        holders.erase(it);
        PointerEvent data = pointer.data;
        try {
            target->OnRelease(data);
        } catch (const std::exception& e) {
            Log::Exception(e, component);
        }
    }
}

PointerRouter::Pointer* PointerRouter::Find(int32_t pointer) {
    auto it = std::find_if(_pointers.begin(), _pointers.end(),
                           [&](const Pointer& p) { return p.data.pointer == pointer; });
    return it == _pointers.end() ? nullptr : &*it;
}

void PointerRouter::Handle(const Queued& event) {
    Pointer* pointer = Find(event.pointer);
    switch (event.kind) {
        case Kind::Down: {
            if (pointer) {
                return;  // a second down without an up: the first press stands
            }
            _pointers.push_back({});
            pointer = &_pointers.back();
            pointer->data.pointer = event.pointer;
            pointer->data.position = pointer->data.pressedAt = event.position;
            UiVisual* hit = HitTest(event.position);
            SceneObject* target = TargetFor(hit ? hit->Owner() : nullptr);
            pointer->target = target;
            pointer->holders = HoldersOn(target);
            pointer->data.pressed = target;
            Send(pointer->holders, [&](PointerTarget& t) { t.OnPress(pointer->data); });
            break;
        }
        case Kind::Move: {
            if (!pointer) {
                return;  // hovering: nothing takes it
            }
            pointer->data.delta = event.position - pointer->data.position;
            pointer->data.position = event.position;
            Send(pointer->holders, [&](PointerTarget& t) { t.OnDrag(pointer->data); });
            break;
        }
        case Kind::Up: {
            if (!pointer) {
                return;
            }
            pointer->data.delta = event.position - pointer->data.position;
            pointer->data.position = event.position;
            PointerEvent data = pointer->data;
            SceneObject* target = pointer->target.Get();
            const auto holders = std::move(pointer->holders);
            _pointers.erase(_pointers.begin() + (pointer - _pointers.data()));
            Send(holders, [&](PointerTarget& t) { t.OnRelease(data); });
            // A tap is a release over what took the press.
            UiVisual* hit = HitTest(event.position);
            if (target && TargetFor(hit ? hit->Owner() : nullptr) == target) {
                Send(holders, [&](PointerTarget& t) { t.OnTap(data); });
            }
            break;
        }
    }
}

}  // namespace Engine
