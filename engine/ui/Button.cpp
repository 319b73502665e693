#include "engine/ui/Button.h"

#include "engine/objects/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

bool Button::IsInteractable() const {
    return interactable && EffectOfGroups(*GetGameObject()).interactable;
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable() && GetGameObject()->ActiveInHierarchy()) {
        onClick.Raise();
    }
}

}  // namespace Engine
