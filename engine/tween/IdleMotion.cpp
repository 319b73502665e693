/*
 * Starts one endless tween on the object's transform, chosen by the motion string, and kills the
 * transform's tweens when the component is destroyed.
 */
#include "engine/tween/IdleMotion.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/objects/Transform.h"
#include "engine/tween/Tween.h"

namespace Engine {

void IdleMotion::OnStart() {
    Transform* t = GetTransform();
    const float offset = Random::Between(0.0f, duration);
    if (motion == "tremble") {
        // The last false turns fading off, so each repeat shakes at full strength instead of dying
        // down.
        Tweens::ShakePosition(t, duration, amount, vibrato, 90.0f, false, false)
            .Repeat(-1)
            .SetDelay(offset);
    } else if (motion == "sway") {
        const Vector3 rest = t->LocalAngles();
        // Moves to one extreme first, because the tween takes its start when it begins: amount 3
        // swings from -3 to +3 about rest.
        t->SetLocalAngles(rest - Vector3(0, 0, amount));
        Tweens::LocalRotate(t, rest + Vector3(0, 0, amount), duration)
            .Easing(Ease::InOutSine)
            .Repeat(-1, RepeatMode::PingPong)
            .SetDelay(offset);
    } else if (motion == "bob") {
        Tweens::LocalMoveY(t, t->LocalPosition().y + amount, duration)
            .Easing(Ease::InOutSine)
            .Repeat(-1, RepeatMode::PingPong)
            .SetDelay(offset);
    } else {
        Log::Warning("Unknown idle motion \"" + motion + "\"", this);
    }
}

void IdleMotion::OnDestroyed() {
    // Current may be null here, where Require would throw.
    if (auto* manager = Tweener::Current()) {
        manager->Kill(GetTransform(), false);
    }
}

}  // namespace Engine
