/*
 * Works out where an interface rectangle lies, how it scales and in what order its canvas draws,
 * by walking up the object tree at each call. Nothing here is cached, so a changed layout, parent
 * or screen size shows in the next answer. Rectangles and canvas areas call each other: a UiRect
 * asks for its parent's rectangle until a root canvas gives its area. Active canvases stand in one
 * shared list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/objects/SceneObject.h"
#include "engine/platform/Screen.h"

namespace Engine {

namespace {
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> all;
    return all;
}

Rect Scaled(const Rect& r, float scale) {
    return Rect{r.min * scale, r.size * scale};
}
}  // namespace

Canvas* UiRect::GetCanvas() const {
    for (const SceneObject* o = Owner(); o; o = o->Parent()) {
        if (Canvas* canvas = o->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

Rect UiRect::CanvasRect() const {
    const SceneObject* self = Owner();
    if (const Canvas* own = self->GetComponent<Canvas>(); own && own->IsRootCanvas()) {
        return own->Area();  // a root canvas covers the screen whatever its layout says
    }
    for (const SceneObject* p = self->Parent(); p; p = p->Parent()) {
        // The rectangle is looked for before the canvas, so a nested canvas with a UiRect places
        // its children by that UiRect. Objects with neither are passed over.
        if (const auto* parent = p->GetComponent<UiRect>()) {
            return LayoutRect(parent->CanvasRect(), layout);
        }
        if (const auto* canvas = p->GetComponent<Canvas>()) {
            return LayoutRect(canvas->Area(), layout);
        }
    }
    return LayoutRect(Rect{Vector2(0.0f), Screen::Size()}, layout);  // outside any canvas
}

Rect UiRect::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    return Scaled(CanvasRect(), canvas ? canvas->PixelsPerUnit() : 1.0f);
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent()) {
        if (const Canvas* above = o->GetComponent<Canvas>()) {
            root = above;
        }
    }
    return root;
}

float Canvas::PixelsPerUnit() const {
    const Canvas* root = RootCanvas();
    if (root->worldSpace) {
        return 1.0f;
    }
    return root->fitInside ? FittingScale(Screen::Size(), root->designSize)
                           : CanvasScale(Screen::Size(), root->designSize, root->matchHeight);
}

int Canvas::DrawingOrder() const {
    if (ownDrawOrder || IsRootCanvas()) {
        return drawOrder;
    }
    for (const SceneObject* o = Owner()->Parent(); o; o = o->Parent()) {
        if (const Canvas* above = o->GetComponent<Canvas>()) {
            // The nearest canvas above may itself defer, so the calls climb to the first one with
            // its own order or to the root.
            return above->DrawingOrder();
        }
    }
    return drawOrder;
}

Rect Canvas::Area() const {
    if (IsRootCanvas() && worldSpace) {
        const auto* rect = Owner()->GetComponent<UiRect>();
        const RectLayout layout = rect ? rect->layout : RectLayout{};
        // Puts the pivot at the origin: a size of 200 by 100 with pivot (0.5, 0.5) runs from
        // (-100, -50) to (100, 50).
        return Rect{-layout.pivot * layout.size, layout.size};
    }
    if (IsRootCanvas()) {
        // At 0.5 pixels per unit, a screen of 1080 by 1920 pixels is 2160 by 3840 units.
        return Rect{Vector2(0.0f), Screen::Size() / PixelsPerUnit()};
    }
    if (const auto* rect = Owner()->GetComponent<UiRect>()) {
        return rect->CanvasRect();
    }
    return RootCanvas()->Area();
}

const std::vector<Canvas*>& Canvas::All() {
    return Canvases();
}
void Canvas::OnActivate() {
    Canvases().push_back(this);
}
void Canvas::OnDeactivate() {
    auto& all = Canvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

GroupEffect EffectOfGroups(const SceneObject& object) {
    GroupEffect effect;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const UiGroup* group = o->GetComponent<UiGroup>();
        if (!group || !group->Enabled()) {
            continue;
        }
        effect = effect.With(*group);
        // Tested after With, so this group itself still counts: alpha 0.5 under a parent's 0.5
        // gives 0.25, but stays 0.5 when it ignores parents.
        if (group->ignoreParents) {
            break;
        }
    }
    return effect;
}

}  // namespace Engine
