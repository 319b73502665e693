/*
 * Keeps a world-space label on screen as the camera moves. Each late frame projects its resting
 * place to pixels, asks PlaceLabel how far to push it into the allowed area, then moves it by that
 * much in the world and sets its group's alpha. Work starts from the position stored in OnStart,
 * not the last shifted one, so shifts never add up. Screen y grows upwards.
 */
#include "framework/snippets/WorldLabels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"

namespace Zembrin::Tessel::UI {

using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

LabelPlacement PlaceLabel(const Rect& label, Vector2 named, const Rect& area, float margin,
                          float ceiling) {
    LabelPlacement placement;
    const Vector2 low = area.min + Vector2(margin);
    Vector2 high = area.Max() - Vector2(margin);
    // A ceiling below the area's bottom must not turn the range over: high.y stops at low.y, and a
    // label with any height is then centred there.
    high.y = std::max(low.y, std::min(high.y, ceiling - margin));
    for (int axis = 0; axis < 2; ++axis) {
        const float from = label.min[axis], to = label.min[axis] + label.size[axis];
        // Too large to fit, so it is centred and overhangs both ends alike: a 400 pixel label
        // starting at 50, in a range of 10 to 310, shifts by 160 - 250 = -90.
        if (label.size[axis] > high[axis] - low[axis]) {
            placement.shift[axis] = (low[axis] + high[axis]) * 0.5f - (from + to) * 0.5f;
        } else if (from < low[axis]) {
            placement.shift[axis] = low[axis] - from;
        } else if (to > high[axis]) {
            placement.shift[axis] = high[axis] - to;
        }
    }
    // Fading follows the named point, not the label, and is measured from the area without its
    // margin: for a label 200 wide, a point 50 pixels outside gives 1 - 50 / 100 = 0.5.
    const float fade = label.size.x * 0.5f;
    const Vector2 beyond = glm::max(glm::max(area.min - named, named - area.Max()), Vector2(0.0f));
    const float out = std::max(beyond.x, beyond.y);
    placement.alpha =
        fade > 0.0f ? std::clamp(1.0f - out / fade, 0.0f, 1.0f) : (out > 0 ? 0.f : 1.f);
    return placement;
}

void ScreenKeptLabel::OnStart() {
    _homeLocal = GetTransform()->LocalPosition();
    _group = GetComponent<Engine::UiGroup>();
}

void ScreenKeptLabel::OnLateFrame() {
    const Engine::Camera* camera = Engine::Camera::Current();
    const Vector2 screen = Engine::Screen::Size();
    const Engine::Canvas* canvas = GetComponent<Engine::Canvas>();
    if (!camera || !canvas || screen.x <= 0 || screen.y <= 0) {
        return;
    }
    Engine::Transform* self = GetTransform();
    const Engine::Transform* parent = self->Parent();
    const Vector3 home = parent ? parent->ToWorld(_homeLocal) : _homeLocal;
    const Vector3 named = parent ? parent->Position() : home;
    const Engine::Matrix4 viewProjection =
        camera->ProjectionMatrix(screen.x / screen.y) * camera->ViewMatrix();
    const Engine::Vector4 at = viewProjection * Engine::Vector4(home, 1.0f);
    const Engine::Vector4 of = viewProjection * Engine::Vector4(named, 1.0f);
    if (at.w <= 0.0f || of.w <= 0.0f) {
        // Behind the camera: nothing to place.
        _placement = {Vector2(0.0f), 0.0f};
        self->SetPosition(home);
    } else {
        const auto toScreen = [&](const Engine::Vector4& clip) {
            return (Vector2(clip.x, clip.y) / clip.w * 0.5f + 0.5f) * screen;
        };
        // Pixels a world unit at the label's distance from the camera.
        const float perUnit =
            screen.y / (2.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * at.w);
        const Rect area = canvas->Area();  // canvas units, round its origin
        const Vector3 scale = self->WorldScale();
        // With a screen 1000 pixels high, a 90 degree field of view and a w of 5, perUnit is 1000
        // / (2 * 1 * 5) = 100, so a canvas unit scaled to 0.01 covers one pixel.
        const Vector2 perCanvasUnit = Vector2(scale.x, scale.y) * perUnit;
        const Rect label{toScreen(at) + area.min * perCanvasUnit, area.size * perCanvasUnit};
        _placement = PlaceLabel(label, toScreen(of), Engine::Screen::SafeArea(), margin * screen.x,
                                Ceiling());
        const Engine::Transform* eye = camera->GetTransform();
        // Moving along the camera's right and up axes leaves the depth unchanged, so the same
        // perUnit turns pixels back into world units: 50 pixels at 100 a unit is 0.5.
        self->SetPosition(
            home + (eye->Right() * _placement.shift.x + eye->Up() * _placement.shift.y) / perUnit);
        _shown = Rect{label.min + _placement.shift, label.size};
    }
    if (Engine::UiGroup* group = _group.Get()) {
        group->alpha = _placement.alpha;
    }
}

float ScreenKeptLabel::Ceiling() const {
    // Infinity leaves the area's top as the only limit when no listed part is active.
    float ceiling = std::numeric_limits<float>::infinity();
    for (const auto& part : keepBelow) {
        const Engine::UiRect* rect = part.Get();
        if (rect && rect->Owner()->IsActiveInTree()) {
            ceiling = std::min(ceiling, rect->ScreenRect().min.y);
        }
    }
    return ceiling;
}

void ScreenKeptLabel::CheckSettings(Engine::SettingsReport& report) const {
    const Engine::Canvas* canvas = GetComponent<Engine::Canvas>();
    // OnLateFrame builds the label's rectangle from canvas size and scale alone, which matches the
    // screen only while the canvas faces the camera.
    if (!canvas || !canvas->worldSpace || !canvas->faceCamera) {
        report.Problem("", "a label kept on screen needs a world canvas turned to the camera");
    }
    if (!GetComponent<Engine::UiGroup>()) {
        report.Problem("", "a label kept on screen needs a UI group to fade with");
    }
}

}  // namespace Zembrin::Tessel::UI
