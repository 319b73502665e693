#include "engine/ui/Button.h"

#include "engine/objects/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

bool Button::IsInteractable() const {
    return interactable && EffectOfGroups(*Owner()).interactable;
}

void Button::OnTap(PointerEvent&) {
    if (IsInteractable() && Owner()->IsActiveInTree()) {
        Clicked.Raise();
    }
}

}  // namespace Engine
