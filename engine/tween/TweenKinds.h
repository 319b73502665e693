#pragma once

// Inside the tween library: what each kind of tween does, and the pieces the
// kinds' files share. Not for use outside engine/tween.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace Engine::Detail {

// One kind of tween: where its target stands when it begins, and where
// progress `t` (0 to 1, `eased` after its easing) puts it.
struct TweenKindOps {
    void (*begin)(TweenCore& core, Transform* target);
    void (*apply)(TweenCore& core, Transform* target, float t, float eased);
    bool movesTransform;  // needs a live transform for its whole life
};

const TweenKindOps& OpsOf(TweenKind kind);

// The kinds, each defined in the file of its family.
extern const TweenKindOps kFloatOps, kVector3Ops, kColorOps;
extern const TweenKindOps kMoveOps, kLocalMoveOps, kScaleOps, kRotateOps, kLocalRotateOps;
extern const TweenKindOps kPunchPositionOps, kPunchRotationOps, kPunchScaleOps;
extern const TweenKindOps kShakePositionOps, kShakeRotationOps, kShakeScaleOps;
extern const TweenKindOps kSequenceOps, kIntervalOps;

// A new tween of `kind` from the running tweener; a transform kind needs its
// transform, which is then its target too.
TweenCore* MakeTween(TweenKind kind, Transform* target, float duration);

// Remembers where the target is, once, when the tween begins.
void Begin(TweenCore& core);
// Puts a tween at `time` past its delay: loops, ping-pong and easing included.
void GotoTime(TweenCore& core, float time);
// Plays a sequence's children and callbacks from `previous` to `now`.
void GotoSequence(TweenCore& sequence, float previous, float now);

// A tween's values are kept as four floats whatever their kind.
inline Vector3 V3(const Vector4& v) {
    return Vector3(v);
}
inline Vector4 V4(const Vector3& v) {
    return Vector4(v, 0.0f);
}
inline Quaternion Q(const Vector4& v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}
inline Vector4 FromQ(const Quaternion& q) {
    return Vector4(q.x, q.y, q.z, q.w);
}

}  // namespace Engine::Detail
