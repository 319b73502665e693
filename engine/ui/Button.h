#pragma once

#include "engine/core/Event.h"
#include "engine/objects/Bindings.h"
#include "engine/ui/PointerRouter.h"

namespace Engine {

// Raises `Clicked` when clicked, unless it or a group above it is not
// interactable at the moment of the click.
class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    EventView<> Clicked() { return _clicked; }
    // The click list of scene and template files, connected to Clicked.
    EventBindings<Button> clickedCalls{&Button::Clicked};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("interactable", self.interactable);
        v.Field("Clicked", self.clickedCalls);
    }

    // Interactable itself and through every group above it.
    bool IsInteractable() const;
    void OnTap(PointerEvent& event) override;
    // A drag that starts on a button in a scroll view scrolls the view.
    void OnDrag(PointerEvent& event) override;

private:
    Event<> _clicked;
};

}  // namespace Engine
