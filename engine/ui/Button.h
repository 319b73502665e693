#pragma once

#include "engine/core/Event.h"
#include "engine/ui/PointerRouter.h"

namespace Engine {

// Raises `Clicked` when clicked, unless it or a group above it is not
// interactable at the moment of the click.
class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    Event<> Clicked;

    template <class V>
    void Reflect(V& v) {
        v.Field("interactable", interactable);
    }

    // Interactable itself and through every group above it.
    bool IsInteractable() const;
    void OnTap(PointerEvent& event) override;
    // A drag that starts on a button in a scroll view scrolls the view.
    void OnDrag(PointerEvent& event) override;
};

}  // namespace Engine
