#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/objects/GameObject.h"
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

Canvas* RectTransform::GetCanvas() const {
    for (const GameObject* o = GetGameObject(); o; o = o->Parent()) {
        if (Canvas* canvas = o->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

Rect RectTransform::CanvasRect() const {
    const GameObject* self = GetGameObject();
    if (const Canvas* own = self->GetComponent<Canvas>(); own && own->IsRootCanvas()) {
        return own->Area();  // a root canvas covers the screen whatever its layout says
    }
    for (const GameObject* p = self->Parent(); p; p = p->Parent()) {
        if (const auto* parent = p->GetComponent<RectTransform>()) {
            return LayoutRect(parent->CanvasRect(), layout);
        }
        if (const auto* canvas = p->GetComponent<Canvas>()) {
            return LayoutRect(canvas->Area(), layout);
        }
    }
    return LayoutRect(Rect{Vector2(0.0f), Screen::Size()}, layout);  // outside any canvas
}

Rect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    return Scaled(CanvasRect(), canvas ? canvas->ScaleFactor() : 1.0f);
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    for (const GameObject* o = GetGameObject()->Parent(); o; o = o->Parent()) {
        if (const Canvas* above = o->GetComponent<Canvas>()) {
            root = above;
        }
    }
    return root;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    if (root->worldSpace) {
        return 1.0f;
    }
    return CanvasScaleFactor(Screen::Size(), root->referenceResolution, root->matchWidthOrHeight);
}

int Canvas::DrawingOrder() const {
    if (overrideSorting || IsRootCanvas()) {
        return sortingOrder;
    }
    for (const GameObject* o = GetGameObject()->Parent(); o; o = o->Parent()) {
        if (const Canvas* above = o->GetComponent<Canvas>()) {
            return above->DrawingOrder();
        }
    }
    return sortingOrder;
}

Rect Canvas::Area() const {
    if (IsRootCanvas() && worldSpace) {
        const auto* rect = GetGameObject()->GetComponent<RectTransform>();
        const RectLayout layout = rect ? rect->layout : RectLayout{};
        return Rect{-layout.pivot * layout.sizeDelta, layout.sizeDelta};
    }
    if (IsRootCanvas()) {
        return Rect{Vector2(0.0f), Screen::Size() / ScaleFactor()};
    }
    if (const auto* rect = GetGameObject()->GetComponent<RectTransform>()) {
        return rect->CanvasRect();
    }
    return RootCanvas()->Area();
}

const std::vector<Canvas*>& Canvas::All() {
    return Canvases();
}
void Canvas::OnEnable() {
    Canvases().push_back(this);
}
void Canvas::OnDisable() {
    auto& all = Canvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void SafeAreaFitter::Update() {
    if (auto* rect = GetGameObject()->GetComponent<RectTransform>()) {
        const auto [min, max] = SafeAreaAnchors(Screen::SafeArea(), Screen::Size());
        rect->layout.anchorMin = min;
        rect->layout.anchorMax = max;
        rect->layout.anchoredPosition = Vector2(0.0f);
        rect->layout.sizeDelta = Vector2(0.0f);
    }
}

GroupEffect EffectOfGroups(const GameObject& object) {
    GroupEffect effect;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) {
            continue;
        }
        effect = effect.With(*group);
        if (group->ignoreParentGroups) {
            break;
        }
    }
    return effect;
}

}  // namespace Engine
