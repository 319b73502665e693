#include "engine/ui/UiTweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiVisual.h"

namespace Engine::Tweens {

namespace {
// A tween of one value of an interface object. It holds the object weakly:
// destroyed meanwhile, the tween ends before it is touched again.
template <class T, class V, class Get, class Set>
Tween OfValue(T* object, V to, float duration, Get get, Set set) {
    // The tween holds its target and touches it only while it lives, so the
    // callables keep a plain pointer: small enough to need no allocation.
    return To([object, get] { return get(*object); },
              [object, set](V value) { set(*object, value); }, to, duration)
        .SetTarget(object);
}
}  // namespace

Tween Fade(UiGroup* group, float to, float duration) {
    return OfValue(
        group, to, duration, [](const UiGroup& g) { return g.alpha; },
        [](UiGroup& g, float a) { g.alpha = a; });
}

Tween Fade(UiVisual* graphic, float to, float duration) {
    return OfValue(
        graphic, to, duration, [](const UiVisual& g) { return g.color.a; },
        [](UiVisual& g, float a) { g.color.a = a; });
}

Tween ColorTo(UiVisual* graphic, Color to, float duration) {
    return OfValue(
        graphic, to, duration, [](const UiVisual& g) { return g.color; },
        [](UiVisual& g, Color c) { g.color = c; });
}

}  // namespace Engine::Tweens
