#include "engine/ui/UiWalk.h"

#include "engine/ui/UiVisual.h"

namespace Engine {

UiParts UiPartsOf(const SceneObject& object) {
    const SceneObject::UiComponents& ui = object.GetUiComponents();
    return {static_cast<const Canvas*>(ui.canvas), static_cast<const UiRect*>(ui.rect),
            static_cast<const CanvasGroup*>(ui.group), static_cast<UiVisual*>(ui.graphic)};
}

UiWalk UiWalk::Enter(const UiParts& parts) const {
    UiWalk walk = *this;
    if (parts.canvas && !InCanvas()) {
        walk.root = parts.canvas;
        walk.scale = parts.canvas->PixelsPerUnit();
        walk.order = parts.canvas->drawOrder;
        walk.rect = parts.canvas->Area();
    } else {
        if (parts.canvas && parts.canvas->ownDrawOrder) {
            walk.order = parts.canvas->drawOrder;
        }
        if (parts.rect) {
            walk.rect = LayoutRect(rect, parts.rect->layout);
        }
    }
    if (parts.group && parts.group->Enabled()) {
        walk.group = (parts.group->ignoreParents ? GroupEffect{} : walk.group).With(*parts.group);
    }
    return walk;
}

}  // namespace Engine
