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

    // Adds its triangles over `rect` (canvas units) to the mesh, positions
    // multiplied by `scale`, its colour's alpha by `alpha`. Draws nothing
    // unless a kind of graphic says otherwise.
    virtual void Emit(UiMesh& mesh, const Rect& rect, float scale, float alpha);
};

// Takes the pointer where it lies and draws nothing: keeps touches away
// from what is under it.
class InputBlocker : public UiVisual {};

}  // namespace Engine
