#include "engine/tween/IdleMotion.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/objects/Transform.h"
#include "engine/tween/Tween.h"

namespace Engine {

void IdleMotion::Start() {
    Transform* t = GetTransform();
    const float offset = Random::Range(0.0f, duration);
    if (motion == "tremble") {
        Tweens::ShakePosition(t, duration, amount, vibrato, 90.0f, false, false)
            .SetLoops(-1)
            .SetDelay(offset);
    } else if (motion == "sway") {
        const Vector3 rest = t->LocalEulerAngles();
        t->SetLocalEulerAngles(rest - Vector3(0, 0, amount));
        Tweens::LocalRotate(t, rest + Vector3(0, 0, amount), duration)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo)
            .SetDelay(offset);
    } else if (motion == "bob") {
        Tweens::LocalMoveY(t, t->LocalPosition().y + amount, duration)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo)
            .SetDelay(offset);
    } else {
        Log::Warning("Unknown idle motion \"" + motion + "\"", this);
    }
}

void IdleMotion::OnDestroy() {
    if (auto* manager = TweenManager::Current()) {
        manager->Kill(GetTransform(), false);
    }
}

}  // namespace Engine
