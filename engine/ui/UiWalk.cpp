#include "engine/ui/UiWalk.h"

#include "engine/ui/EventSystem.h"

namespace Engine {

UiParts UiPartsOf(const GameObject& object) {
    const GameObject::UiComponents& ui = object.GetUiComponents();
    return {static_cast<const Canvas*>(ui.canvas), static_cast<const RectTransform*>(ui.rect),
            static_cast<const CanvasGroup*>(ui.group), static_cast<Graphic*>(ui.graphic)};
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
