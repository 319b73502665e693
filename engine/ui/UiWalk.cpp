#include "engine/ui/UiWalk.h"

#include "engine/ui/EventSystem.h"

namespace Engine {

UiParts UiPartsOf(const GameObject& object) {
    UiParts parts;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (component->IsDestroyed()) {
            continue;
        }
        switch (component->GetUiRole()) {
            case Component::UiRole::None:
                break;
            case Component::UiRole::Rect:
                parts.rect = static_cast<const RectTransform*>(component);
                break;
            case Component::UiRole::Graphic:
                parts.graphic = parts.graphic ? parts.graphic : static_cast<Graphic*>(component);
                break;
            case Component::UiRole::Canvas:
                parts.canvas = static_cast<const Canvas*>(component);
                break;
            case Component::UiRole::Group:
                parts.group = static_cast<const CanvasGroup*>(component);
                break;
        }
    }
    return parts;
}

UiWalk UiWalk::Enter(const UiParts& parts) const {
    UiWalk walk = *this;
    if (parts.canvas && !InCanvas()) {
        walk.root = parts.canvas;
        walk.scale = parts.canvas->ScaleFactor();
        walk.order = parts.canvas->sortingOrder;
        walk.rect = parts.canvas->Area();
    } else {
        if (parts.canvas && parts.canvas->overrideSorting) {
            walk.order = parts.canvas->sortingOrder;
        }
        if (parts.rect) {
            walk.rect = LayoutRect(rect, parts.rect->layout);
        }
    }
    if (parts.group && parts.group->Enabled()) {
        walk.group =
            (parts.group->ignoreParentGroups ? GroupEffect{} : walk.group).With(*parts.group);
    }
    return walk;
}

}  // namespace Engine
