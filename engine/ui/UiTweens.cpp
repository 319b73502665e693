#include "engine/ui/UiTweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace Engine::Tweens {

// The tweens hold weak references: a target destroyed meanwhile ends the
// tween before it is touched again.
Tween Fade(CanvasGroup* group, float to, float duration) {
    Ref<CanvasGroup> target(group);
    return To([target] { return target ? target->alpha : 0.0f; },
              [target](float a) {
                  if (target) {
                      target->alpha = a;
                  }
              },
              to, duration)
        .SetTarget(group);
}

Tween Fade(Graphic* graphic, float to, float duration) {
    Ref<Graphic> target(graphic);
    return To([target] { return target ? target->color.a : 0.0f; },
              [target](float a) {
                  if (target) {
                      target->color.a = a;
                  }
              },
              to, duration)
        .SetTarget(graphic);
}

Tween ColorTo(Graphic* graphic, Color to, float duration) {
    Ref<Graphic> target(graphic);
    return To([target] { return target ? target->color : Color{}; },
              [target](Color c) {
                  if (target) {
                      target->color = c;
                  }
              },
              to, duration)
        .SetTarget(graphic);
}

}  // namespace Engine::Tweens
