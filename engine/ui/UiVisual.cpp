#include "engine/ui/UiVisual.h"

#include "engine/objects/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void UiVisual::Emit(UiMesh&, const Rect&, float, float) {}

bool InputShield::TakesPointer() const {
    if (!takesPointer) {
        return false;
    }
    // A child fading out has let go of input at the start of its fade.
    for (const auto& child : Owner()->Children()) {
        if (!child->IsActiveInTree()) {
            continue;
        }
        const UiGroup* group = child->GetComponent<UiGroup>();
        if (!group || !group->Enabled() || group->blocksInput) {
            return true;
        }
    }
    return false;
}

}  // namespace Engine
