#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"
#include "engine/objects/Component.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/ui/Canvas.h"

namespace Zembrin::Tessel::UI {

// Where a label in the world may stand on the screen, in screen pixels: its
// rectangle moved by `shift` lies inside `area` less `margin` on every side
// (centred where it is wider than that), and it shows at `alpha`, which
// falls from 1 while the point it names (its building) is on screen to 0
// once that point is half the label's width beyond the area's edge. The
// label's top also keeps `margin` under `ceiling` (the lowest edge of the
// interface along the screen's top), which has no say in the fading.
struct LabelPlacement {
    Engine::Vector2 shift{0.0f};
    float alpha = 1.0f;
};
LabelPlacement PlaceLabel(const Engine::Rect& label, Engine::Vector2 named,
                          const Engine::Rect& area, float margin,
                          float ceiling = std::numeric_limits<float>::infinity());

// A label in the world (a world canvas turned to the camera) that stays
// readable at the screen's edges: where it would run off the safe area it
// slides in along the screen, and as the thing it names (its parent) leaves
// the screen it fades out through its own UI group; it keeps under the
// interface parts along the top that it is given (the balances and the
// backpack's bar), which would cover it there. Placed once a frame, after
// the camera has moved.
class ScreenKeptLabel : public Engine::Component {
public:
    float margin = 0.02f;  // kept from the edges, a share of the screen's width
    std::vector<Engine::Ref<Engine::UiRect>> keepBelow;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("margin", self.margin);
        v.Field("keepBelow", self.keepBelow);
    }

    // Where it was last drawn, in screen pixels, and how visible.
    const Engine::Rect& ShownRect() const { return _shown; }
    float Alpha() const { return _placement.alpha; }
    void CheckSettings(Engine::SettingsReport& report) const;

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    // The lowest bottom edge of the parts in `keepBelow` that show, in
    // screen pixels; none gives no ceiling.
    float Ceiling() const;

    Engine::Vector3 _homeLocal{0.0f};
    Engine::Ref<Engine::UiGroup> _group;
    LabelPlacement _placement;
    Engine::Rect _shown;
};

}  // namespace Zembrin::Tessel::UI
