// Tweens that move, scale and turn a transform to an end.
#include "engine/objects/Transform.h"
#include "engine/tween/TweenKinds.h"

namespace Engine {

namespace Detail {

namespace {
// The start is read here rather than in MakeMove, so it is the position at the time of beginning.
void BeginMove(TweenCore& core, Transform* t) {
    core.start = V4(t->Position());
}
void BeginLocalMove(TweenCore& core, Transform* t) {
    core.start = V4(t->LocalPosition());
}
// World must match the begin function in the same table, so the start is read in the space the
// result is written in.
template <bool World>
void ApplyMove(TweenCore& core, Transform* tr, float t, float e) {
    // The last step takes the target itself, whatever the ease returns and without rounding error.
    Vector3 value = t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e);
    // The other two components are read afresh on each step, so tweens on different axes can run
    // together: MoveX from 1 to 5 sets x to 3 at e 0.5 and keeps the current y and z.
    if (core.axis >= 0) {
        Vector3 now = World ? tr->Position() : tr->LocalPosition();
        now[core.axis] = value[core.axis];
        value = now;
    }
    World ? tr->SetPosition(value) : tr->SetLocalPosition(value);
}

void BeginScale(TweenCore& core, Transform* t) {
    core.start = V4(t->LocalScale());
}
void ApplyScale(TweenCore& core, Transform* tr, float t, float e) {
    tr->SetLocalScale(t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e));
}

// Both ends are kept as quaternions packed in the core's vectors; the Euler target is converted
// once, here, for the slerp in ApplyRotate.
template <bool World>
void BeginRotate(TweenCore& core, Transform* t) {
    core.start = FromQ(World ? t->Rotation() : t->LocalRotation());
    core.end = FromQ(QuaternionFromEuler(V3(core.to)));
}
template <bool World>
void ApplyRotate(TweenCore& core, Transform* tr, float t, float e) {
    Quaternion value;
    if (core.relativeAxisOnly) {
        // Full turns: through the Euler angles, every degree of them.
        const Vector3 from = EulerFromQuaternion(Q(core.start));
        // From 0 to 360 degrees this passes 180 at e 0.5, where a blend of the two equal
        // orientations would not turn at all.
        value = QuaternionFromEuler(glm::mix(from, V3(core.to), t >= 1.0f ? 1.0f : e));
    } else {
        const Quaternion end = Q(core.end);
        // Slerp takes the shorter way round: from 0 to 270 degrees it turns 90 the other way.
        value = t >= 1.0f ? end : glm::slerp(Q(core.start), end, e);
    }
    World ? tr->SetRotation(value) : tr->SetLocalRotation(value);
}
}  // namespace

const TweenKindOps kMoveOps{BeginMove, ApplyMove<true>, true};
const TweenKindOps kLocalMoveOps{BeginLocalMove, ApplyMove<false>, true};
const TweenKindOps kScaleOps{BeginScale, ApplyScale, true};
const TweenKindOps kRotateOps{BeginRotate<true>, ApplyRotate<true>, true};
const TweenKindOps kLocalRotateOps{BeginRotate<false>, ApplyRotate<false>, true};

}  // namespace Detail

namespace Tweens {

using Detail::MakeTween;
using Detail::TweenCore;
using Detail::TweenKind;

namespace {
// An axis of -1 means all three components; 0, 1 or 2 limits the move to one.
Tween MakeMove(TweenKind kind, Transform* target, Vector3 to, float duration, int axis) {
    TweenCore* core = MakeTween(kind, target, duration);
    core->to = Detail::V4(to);
    core->axis = axis;
    return Tween::Wrap(core);
}
Tween MakeRotate(TweenKind kind, Transform* target, Vector3 euler, float duration, TurnMode mode) {
    TweenCore* core = MakeTween(kind, target, duration);
    core->to = Detail::V4(euler);
    core->relativeAxisOnly = mode == TurnMode::FullTurns;
    return Tween::Wrap(core);
}
}  // namespace

Tween Move(Transform* t, Vector3 to, float d) {
    return MakeMove(TweenKind::Move, t, to, d, -1);
}
Tween LocalMove(Transform* t, Vector3 to, float d) {
    return MakeMove(TweenKind::LocalMove, t, to, d, -1);
}
Tween MoveX(Transform* t, float to, float d) {
    // The zeros are not written, because axis 0 takes only x from the target.
    return MakeMove(TweenKind::Move, t, Vector3(to, 0, 0), d, 0);
}
Tween MoveY(Transform* t, float to, float d) {
    return MakeMove(TweenKind::Move, t, Vector3(0, to, 0), d, 1);
}
Tween MoveZ(Transform* t, float to, float d) {
    return MakeMove(TweenKind::Move, t, Vector3(0, 0, to), d, 2);
}
Tween LocalMoveY(Transform* t, float to, float d) {
    return MakeMove(TweenKind::LocalMove, t, Vector3(0, to, 0), d, 1);
}
Tween Scale(Transform* t, Vector3 to, float d) {
    // MakeMove only fills the target and axis, and ApplyScale reads no axis, so it serves scale
    // too.
    return MakeMove(TweenKind::Scale, t, to, d, -1);
}
Tween Scale(Transform* t, float to, float d) {
    return Scale(t, Vector3(to), d);
}
Tween Rotate(Transform* t, Vector3 euler, float d, TurnMode mode) {
    return MakeRotate(TweenKind::Rotate, t, euler, d, mode);
}
Tween LocalRotate(Transform* t, Vector3 euler, float d, TurnMode mode) {
    return MakeRotate(TweenKind::LocalRotate, t, euler, d, mode);
}

}  // namespace Tweens

}  // namespace Engine
