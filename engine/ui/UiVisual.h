#pragma once

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/objects/Component.h"

namespace Engine {

class UiMesh;

// Something drawn on a canvas that can take the pointer: its rectangle is
// where it is hit.
class UiVisual : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool takesPointer = true;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("color", self.color);
        v.Field("takesPointer", self.takesPointer);
    }

    // Whether it takes the pointer now; a kind of graphic may ask more than
    // its flag.
    virtual bool TakesPointer() const { return takesPointer; }

    // Adds its triangles over `rect` (canvas units) to the mesh, positions
    // multiplied by `scale`, its colour's alpha by `alpha`. Draws nothing
    // unless a kind of graphic says otherwise.
    virtual void Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha);
};

// Takes the pointer where it lies and draws nothing: keeps touches away
// from what is under it.
class InputBlocker : public UiVisual {};

// The shield of an overlay canvas (the popups' container) that lies above
// the rest of the interface: while one of its children is shown and blocks
// input, the pointer reaches nothing drawn beneath it; the children still
// take it. Its object needs a rectangle, the whole screen on a root canvas.
class InputShield : public UiVisual {
public:
    bool TakesPointer() const override;
};

}  // namespace Engine
