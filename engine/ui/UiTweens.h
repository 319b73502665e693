#pragma once

#include "engine/tween/Tween.h"

namespace Engine {

class UiGroup;
class UiVisual;

// Fades on the generic tweens. Each tween has its target, so it ends with it
// and Tweens::Kill(target) stops it.
namespace Tweens {

Tween Fade(UiGroup* group, float to, float duration);
// Texts and images, on the screen or in the world: the colour's alpha.
Tween Fade(UiVisual* graphic, float to, float duration);
Tween ColorTo(UiVisual* graphic, Color to, float duration);

}  // namespace Tweens

}  // namespace Engine
