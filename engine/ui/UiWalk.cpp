/*
 * Sorts an object's interface components into slots and works out what it inherits on the way down
 * a tree. PickUiParts fills the slots that UiPartsOf reads. Enter then derives the object's state
 * from its parent's, which it leaves unchanged so that siblings start from the same one.
 */
#include "engine/ui/UiWalk.h"

#include "engine/ui/Graphics.h"
#include "engine/ui/UiVisual.h"

namespace Engine {

// Runs only after the object's component list changed, so the walks never
// cast. The last one of a kind counts, except that the first graphic is the
// one drawn and hit.
void PickUiParts(Component& component, SceneObject::ComponentSlots& slots) {
    if (dynamic_cast<UiRect*>(&component)) {
        slots[kUiRect] = &component;
    } else if (dynamic_cast<UiVisual*>(&component)) {
        slots[kUiGraphic] = slots[kUiGraphic] ? slots[kUiGraphic] : &component;
    } else if (dynamic_cast<Canvas*>(&component)) {
        slots[kUiCanvas] = &component;
    } else if (dynamic_cast<UiGroup*>(&component)) {
        slots[kUiGroup] = &component;
    } else if (dynamic_cast<RectMask*>(&component)) {
        slots[kUiMask] = &component;
    } else if (dynamic_cast<TextShadow*>(&component)) {
        slots[kUiShadow] = slots[kUiShadow] ? slots[kUiShadow] : &component;
    }
}

UiWalk UiWalk::Enter(const UiParts& parts) const {
    UiWalk walk = *this;
    if (parts.canvas && !InCanvas()) {
        walk.root = parts.canvas;
        walk.scale = parts.canvas->PixelsPerUnit();
        walk.order = parts.canvas->drawOrder;
        walk.rect = parts.canvas->Area();
    } else {
        // A nested canvas keeps the root and scale from above, and changes the order only if it
        // has its own.
        if (parts.canvas && parts.canvas->ownDrawOrder) {
            walk.order = parts.canvas->drawOrder;
        }
        if (parts.rect) {
            walk.rect = LayoutRect(rect, parts.rect->layout);
        }
    }
    if (parts.mask && parts.mask->Enabled() && walk.InCanvas()) {
        // Needs the rectangle laid out above. The first mask sets the clip, later ones combine
        // with it, and the mask's own graphic is clipped too.
        walk.clip = walk.clipped ? Intersection(walk.clip, walk.rect) : walk.rect;
        walk.clipped = true;
    }
    if (parts.group && parts.group->Enabled()) {
        // Ignoring parents starts from a fresh GroupEffect, dropping what was gathered above.
        walk.group = (parts.group->ignoreParents ? GroupEffect{} : walk.group).With(*parts.group);
    }
    return walk;
}

}  // namespace Engine
