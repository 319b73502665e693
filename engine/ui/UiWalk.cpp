#include "engine/ui/UiWalk.h"

#include "engine/ui/PointerRouter.h"

namespace Engine {

namespace {
enum Slot { kCanvas, kRect, kGroup, kGraphic };

// Runs only after the object's component list changed, so the walks never
// cast. The last one of a kind counts, except that the first graphic is the
// one drawn and hit.
void PickUiParts(Component& component, SceneObject::ComponentSlots& slots) {
    if (dynamic_cast<UiRect*>(&component)) {
        slots[kRect] = &component;
    } else if (dynamic_cast<UiVisual*>(&component)) {
        slots[kGraphic] = slots[kGraphic] ? slots[kGraphic] : &component;
    } else if (dynamic_cast<Canvas*>(&component)) {
        slots[kCanvas] = &component;
    } else if (dynamic_cast<CanvasGroup*>(&component)) {
        slots[kGroup] = &component;
    }
}
}  // namespace

UiParts UiPartsOf(const SceneObject& object) {
    const SceneObject::ComponentSlots& slots = object.PickedComponents(&PickUiParts);
    return {static_cast<const Canvas*>(slots[kCanvas]), static_cast<const UiRect*>(slots[kRect]),
            static_cast<const CanvasGroup*>(slots[kGroup]),
            static_cast<UiVisual*>(slots[kGraphic])};
}

UiWalk UiWalk::Enter(const UiParts& parts) const {
    UiWalk walk = *this;
    if (parts.canvas && !InCanvas()) {
        walk.root = parts.canvas;
        walk.scale = parts.canvas->PixelsPerUnit();
        walk.order = parts.canvas->drawOrder;
        walk.rect = parts.canvas->Area();
    } else {
        if (parts.canvas && parts.canvas->ownDrawOrder) {
            walk.order = parts.canvas->drawOrder;
        }
        if (parts.rect) {
            walk.rect = LayoutRect(rect, parts.rect->layout);
        }
    }
    if (parts.group && parts.group->Enabled()) {
        walk.group = (parts.group->ignoreParents ? GroupEffect{} : walk.group).With(*parts.group);
    }
    return walk;
}

}  // namespace Engine
