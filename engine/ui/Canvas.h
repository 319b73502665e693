#pragma once

#include <vector>

#include "engine/objects/Component.h"
#include "engine/ui/Layout.h"

namespace Engine {

class Canvas;

// The interface's placement of an object: its rectangle laid out inside the
// parent's rectangle, or inside the canvas when the parent has none.
class UiRect : public Component {
public:
    RectLayout layout;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("anchorLow", self.layout.anchorLow);
        v.Field("anchorHigh", self.layout.anchorHigh);
        v.Field("pivot", self.layout.pivot);
        v.Field("offset", self.layout.offset);
        v.Field("size", self.layout.size);
    }

    // The canvas this rectangle is drawn on: the nearest one above it (or on
    // its own object); null outside any canvas.
    Canvas* GetCanvas() const;
    // The rectangle in its root canvas's units.
    Rect CanvasRect() const;
    // The rectangle in screen pixels.
    Rect ScreenRect() const;
};

// A screen-space surface for the interface, laid out at a reference
// resolution and scaled to the screen. A canvas nested in another draws with
// the outer one's scale and order unless it overrides the order.
class Canvas : public Component {
public:
    Vector2 designSize{1080.0f, 1920.0f};
    float matchHeight = 0.5f;  // 0 follows the width, 1 the height
    // Whichever of the two keeps the whole design on screen (matchHeight
    // unused): the interface never runs off a tall phone nor grows on a tablet.
    bool fitInside = false;
    int drawOrder = 0;
    bool ownDrawOrder = false;
    // A root canvas in the world: its rectangle (from its rect transform)
    // lies in its object's plane, one canvas unit per unit of the object's
    // scale, and it draws among the island's objects. It takes no pointer.
    bool worldSpace = false;
    bool faceCamera = false;  // a world canvas turned to the camera (labels)

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("designSize", self.designSize);
        v.Field("matchHeight", self.matchHeight);
        v.Field("fitInside", self.fitInside);
        v.Field("drawOrder", self.drawOrder);
        v.Field("ownDrawOrder", self.ownDrawOrder);
        v.Field("worldSpace", self.worldSpace);
        v.Field("faceCamera", self.faceCamera);
    }

    bool IsRootCanvas() const { return RootCanvas() == this; }
    const Canvas* RootCanvas() const;
    // Screen pixels per canvas unit, from the root canvas (1 in the world).
    float PixelsPerUnit() const;
    // The order it draws in: its own when root or overriding, else its parent canvas's.
    int DrawingOrder() const;
    // The whole canvas in its own units, origin at the bottom left.
    Rect Area() const;

    // Every enabled canvas, nested ones too, in the order they were enabled.
    static const std::vector<Canvas*>& All();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

// Fades and switches off input for an object and everything under it.
class UiGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksInput = true;
    bool ignoreParents = false;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("alpha", self.alpha);
        v.Field("interactable", self.interactable);
        v.Field("blocksInput", self.blocksInput);
        v.Field("ignoreParents", self.ignoreParents);
    }
};

// What the groups above an object (and its own) make of it: alphas multiply,
// and it is interactable or takes input only if every group lets it. A group
// that ignores its parents ends the walk.
struct GroupEffect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksInput = true;

    // This effect with one more group's say in it (the order does not matter).
    GroupEffect With(const UiGroup& group) const {
        return {alpha * group.alpha, interactable && group.interactable,
                blocksInput && group.blocksInput};
    }
};
GroupEffect EffectOfGroups(const SceneObject& object);

}  // namespace Engine
