#pragma once

#include "engine/objects/SceneObject.h"
#include "engine/ui/Arrange.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiVisual.h"

namespace Engine {

// The interface components of one object, found in one pass.
struct UiParts {
    const Canvas* canvas = nullptr;
    const UiRect* rect = nullptr;
    const UiGroup* group = nullptr;
    UiVisual* graphic = nullptr;  // the first one
    const RectMask* mask = nullptr;
    const TextShadow* shadow = nullptr;

    // On a switched-off canvas: neither drawn nor hit, with all under it.
    bool Hidden() const { return canvas && !canvas->Enabled(); }
};

// The rule that sorts an object's components into its parts' slots; the
// object keeps what it picked, so a walk reads the parts without a cast.
enum UiSlot { kUiCanvas, kUiRect, kUiGroup, kUiGraphic, kUiMask, kUiShadow };
void PickUiParts(Component& component, SceneObject::ComponentSlots& slots);

inline UiParts UiPartsOf(const SceneObject& object) {
    const SceneObject::ComponentSlots& slots = object.PickedComponents(&PickUiParts);
    return {static_cast<const Canvas*>(slots[kUiCanvas]),
            static_cast<const UiRect*>(slots[kUiRect]),
            static_cast<const UiGroup*>(slots[kUiGroup]),
            static_cast<UiVisual*>(slots[kUiGraphic]),
            static_cast<const RectMask*>(slots[kUiMask]),
            static_cast<const TextShadow*>(slots[kUiShadow])};
}

// What an object inherits from above it while a walk goes down a tree, so
// every rectangle is laid out once from its parent's.
struct UiWalk {
    Rect rect;           // this object's rectangle in canvas units
    float scale = 1.0f;  // screen pixels per canvas unit
    int order = 0;       // the drawing order of the canvas it is on
    GroupEffect group;
    const Canvas* root = nullptr;  // null until the walk enters a canvas
    // Masks above clip to this, in canvas units.
    Rect clip;
    bool clipped = false;

    bool InCanvas() const { return root != nullptr; }
    // The walk's state at an object with these parts, from its parent's.
    UiWalk Enter(const UiParts& parts) const;
};

// Calls visit(canvas, walk) for every enabled root canvas, in the order they
// were enabled, with the walk as it stands on the canvas's own object (the
// groups above it taken into account).
template <class F>
void ForEachRootCanvas(F&& visit) {
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->IsRootCanvas()) {
            continue;
        }
        UiWalk above;
        if (const SceneObject* parent = canvas->Owner()->Parent()) {
            above.group = EffectOfGroups(*parent);
        }
        visit(*canvas, above);
    }
}

}  // namespace Engine
