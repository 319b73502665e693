#pragma once

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

// Raises `onClick` when clicked, unless it or a group above it is not
// interactable at the moment of the click.
class Button : public Component, public IPointerClickHandler {
public:
    bool interactable = true;
    Event<> onClick;

    template <class V>
    void Reflect(V& v) {
        v.Field("interactable", interactable);
    }

    // Interactable itself and through every group above it.
    bool IsInteractable() const;
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace Engine
