/*
 * Raises the click only when the button, its groups and its place in the tree allow it, and hands
 * drags to a scroll view above.
 */
#include "engine/ui/Button.h"

#include "engine/objects/SceneObject.h"
#include "engine/ui/Arrange.h"
#include "engine/ui/Canvas.h"

namespace Engine {

bool Button::IsInteractable() const {
    return interactable && EffectOfGroups(*Owner()).interactable;
}

void Button::OnTap(PointerEvent&) {
    if (IsInteractable() && Owner()->IsActiveInTree()) {
        _clicked.Raise();
    }
}

void Button::OnDrag(PointerEvent& event) {
    for (SceneObject* o = Owner()->Parent(); o; o = o->Parent()) {
        // A disabled view is passed over, so an enabled one further out takes the drag.
        if (ScrollView* view = o->GetComponent<ScrollView>(); view && view->Enabled()) {
            view->OnDrag(event);
            return;
        }
    }
}

}  // namespace Engine
