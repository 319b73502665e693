// Punches (a springy swing away and back) and shakes (random jumps that die
// down) of a transform's local position, rotation or scale; both end exactly
// where they began.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/objects/Transform.h"
#include "engine/tween/TweenKinds.h"

namespace Engine {

namespace Detail {

namespace {

constexpr float kPi = 3.14159265358979f;

// A compile-time choice: each template below is built once per channel, and begin and apply must
// use the same one because it decides how core.start is read.
enum class Channel { Position, Rotation, Scale };

// Decays to nothing; the swings back past the start are scaled by elasticity.
float PunchCurve(float t, int vibrato, float elasticity) {
    if (t >= 1.0f) {
        return 0.0f;
    }
    // A whole number of sine cycles, so the curve also nears zero as t reaches 1. With vibrato 10,
    // t = 0.025 is the first peak: 1 * 0.975 = 0.975 of the punch.
    float s = std::sin(2.0f * kPi * static_cast<float>(std::max(vibrato, 1)) * t);
    if (s < 0.0f) {
        // Elasticity 0 keeps every swing on the punch's side, 1 lets it swing back in full. With
        // 0.5 and vibrato 10, t = 0.075 gives -1 * 0.5 * 0.925 = -0.4625.
        s *= std::clamp(elasticity, 0.0f, 1.0f);
    }
    return s * (1.0f - t);
}

// A random unit vector turned by at most `degrees` from `from`, away from
// the side it came from.
Vector3 TurnFrom(const Vector3& from, float degrees) {
    Vector3 axis(Random::Between(-1.0f, 1.0f), Random::Between(-1.0f, 1.0f),
                 Random::Between(-1.0f, 1.0f));
    // The cross product makes the axis perpendicular to `from`, so the whole angle goes into
    // changing the direction.
    axis = glm::cross(from, axis);
    // A random vector almost parallel to `from` leaves next to nothing to normalize. The
    // replacement is crossed with Y, or with X when `from` itself lies close to Y.
    if (glm::length(axis) < 1e-4f) {
        axis = glm::cross(from, std::abs(from.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
    }
    axis = glm::normalize(axis);
    const float angle = glm::radians(Random::Between(-degrees, degrees));
    // The turn starts from the opposite direction: 0 degrees bounces straight back, and up to 90
    // never lands on the side of `from`.
    return glm::normalize(glm::angleAxis(angle, axis) * -from);
}

// The shake's jumps, drawn once when it begins.
void PrepareShake(TweenCore& core) {
    // For a shake `to` holds the strength per axis, not an end value.
    const Vector3 strength = V3(core.to);
    // Bounded while still a float: a long shake's count does not fit an int.
    const float jumps =
        std::round(static_cast<float>(core.vibrato) * std::max(core.duration, 0.05f));
    const int most = TweenCore::kMaxShakePoints - 1;
    // Vibrato counts jumps per second: 10 over 0.5 seconds gives 5. At least 2, so that one real
    // offset comes before the return home, and at most 63, which fits the array.
    core.shakeCount = jumps >= static_cast<float>(most) ? most
                      : jumps > 2.0f                    ? static_cast<int>(jumps)
                                                        : 2;
    // The small push along X keeps a draw of all zeros from being normalized into NaN.
    Vector3 direction =
        glm::normalize(Vector3(Random::Between(-1.0f, 1.0f), Random::Between(-1.0f, 1.0f),
                               Random::Between(-1.0f, 1.0f)) +
                       Vector3(1e-3f, 0, 0));
    const float randomness = std::clamp(core.randomness, 0.0f, 180.0f);
    for (int i = 0; i < core.shakeCount - 1; ++i) {
        // With 5 points the offsets have 1, 0.8, 0.6 and 0.4 of the strength, and the fifth is
        // home.
        const float fade = core.fadeOut ? 1.0f - static_cast<float>(i) / core.shakeCount : 1.0f;
        core.shakePoints[static_cast<size_t>(i)] = direction * strength * fade;
        direction = TurnFrom(direction, randomness);
    }
    core.shakePoints[static_cast<size_t>(core.shakeCount - 1)] = Vector3(0.0f);  // home at the end
}

// Walks the stored points in straight lines, each leg taking an equal share of the progress. With
// 5 points, t = 0.5 gives x = 2.5: halfway from point 1 to point 2.
Vector3 ShakeOffset(const TweenCore& core, float t) {
    if (t >= 1.0f || core.shakeCount == 0) {
        return Vector3(0.0f);
    }
    // From the start through each point; the last point is the start again.
    const float x = t * static_cast<float>(core.shakeCount);
    // Just below t = 1 the product can round up to shakeCount, which would be one leg too many.
    const int i = std::min(static_cast<int>(x), core.shakeCount - 1);
    const Vector3 a = i == 0 ? Vector3(0.0f) : core.shakePoints[static_cast<size_t>(i - 1)];
    const Vector3 b = core.shakePoints[static_cast<size_t>(i)];
    return glm::mix(a, b, x - static_cast<float>(i));
}

// Keeps the starting value that every later frame is measured from. A rotation is stored as a
// quaternion, so it must be read back through Q.
template <Channel C>
void BeginChannel(TweenCore& core, Transform* t) {
    if constexpr (C == Channel::Position) {
        core.start = V4(t->LocalPosition());
    } else if constexpr (C == Channel::Scale) {
        core.start = V4(t->LocalScale());
    } else {
        core.start = FromQ(t->LocalRotation());
    }
}

// The start moved by `offset` (degrees for a rotation).
template <Channel C>
void Put(TweenCore& core, Transform* t, const Vector3& offset) {
    if constexpr (C == Channel::Position) {
        const Vector3 p = V3(core.start) + offset;
        // Rounds the resulting position, not the offset, so a start between whole units is left
        // even at zero offset.
        t->SetLocalPosition(core.snapping ? glm::round(p) : p);
    } else if constexpr (C == Channel::Scale) {
        t->SetLocalScale(V3(core.start) + offset);
    } else {
        // Multiplied on the right, the offset turns about the object's own axes as they stood at
        // the start.
        t->SetLocalRotation(Q(core.start) * QuaternionFromEuler(offset));
    }
}

// Writes the start back without rounding, so a snapping tween that began at 1.3 ends at 1.3 and
// not at 1.
template <Channel C>
void Home(TweenCore& core, Transform* t) {
    if constexpr (C == Channel::Position) {
        t->SetLocalPosition(V3(core.start));
    } else if constexpr (C == Channel::Scale) {
        t->SetLocalScale(V3(core.start));
    } else {
        t->SetLocalRotation(Q(core.start));
    }
}

// `t` is the plain progress and decides the end; `e` is the eased one and shapes the swing. The
// offset is always added to the stored start, so frames do not add up.
template <Channel C>
void ApplyPunch(TweenCore& core, Transform* tr, float t, float e) {
    Put<C>(core, tr, V3(core.to) * PunchCurve(e, core.vibrato, core.elasticity));
    if (t >= 1.0f) {
        Home<C>(core, tr);  // exactly home
    }
}

template <Channel C>
void BeginShake(TweenCore& core, Transform* t) {
    // The points are drawn once here and only read afterwards, so the path stays the same from
    // frame to frame.
    BeginChannel<C>(core, t);
    PrepareShake(core);
}
template <Channel C>
void ApplyShake(TweenCore& core, Transform* tr, float t, float e) {
    t >= 1.0f ? Home<C>(core, tr) : Put<C>(core, tr, ShakeOffset(core, e));
}

}  // namespace

const TweenKindOps kPunchPositionOps{BeginChannel<Channel::Position>, ApplyPunch<Channel::Position>,
                                     true};
const TweenKindOps kPunchRotationOps{BeginChannel<Channel::Rotation>, ApplyPunch<Channel::Rotation>,
                                     true};
const TweenKindOps kPunchScaleOps{BeginChannel<Channel::Scale>, ApplyPunch<Channel::Scale>, true};
const TweenKindOps kShakePositionOps{BeginShake<Channel::Position>, ApplyShake<Channel::Position>,
                                     true};
const TweenKindOps kShakeRotationOps{BeginShake<Channel::Rotation>, ApplyShake<Channel::Rotation>,
                                     true};
const TweenKindOps kShakeScaleOps{BeginShake<Channel::Scale>, ApplyShake<Channel::Scale>, true};

}  // namespace Detail

namespace Tweens {

using Detail::MakeTween;
using Detail::TweenCore;
using Detail::TweenKind;

namespace {
Tween MakePunch(TweenKind kind, Transform* target, Vector3 punch, float duration, int vibrato,
                float elasticity, bool snapping = false) {
    TweenCore* core = MakeTween(kind, target, duration);
    core->snapping = snapping;
    // The punch travels in `to` as the offset at full swing; ApplyPunch scales it by the curve.
    core->to = Detail::V4(punch);
    core->vibrato = vibrato;
    core->elasticity = elasticity;
    // Left Unset, the easing would be out-quad and crowd the swings towards the beginning.
    core->ease = Ease::Linear;
    return Tween::Wrap(core);
}

Tween MakeShake(TweenKind kind, Transform* target, float duration, Vector3 strength, int vibrato,
                float randomness, bool fadeOut, bool snapping = false) {
    TweenCore* core = MakeTween(kind, target, duration);
    core->snapping = snapping;
    core->to = Detail::V4(strength);
    core->vibrato = vibrato;
    core->randomness = randomness;
    core->fadeOut = fadeOut;
    core->ease = Ease::Linear;
    return Tween::Wrap(core);
}
}  // namespace

Tween PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity,
                    bool snapping) {
    return MakePunch(TweenKind::PunchPosition, t, punch, d, vibrato, elasticity, snapping);
}
Tween PunchRotation(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return MakePunch(TweenKind::PunchRotation, t, punch, d, vibrato, elasticity);
}
Tween PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return MakePunch(TweenKind::PunchScale, t, punch, d, vibrato, elasticity);
}

Tween ShakePosition(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    // Here fadeOut comes before snapping, the reverse of this function's own order; both are
    // bools, so a swap would compile unnoticed.
    return MakeShake(TweenKind::ShakePosition, t, d, strength, vibrato, randomness, fadeOut,
                     snapping);
}
Tween ShakePosition(Transform* t, float d, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    // One strength is spread over all three axes.
    return ShakePosition(t, d, Vector3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween ShakeRotation(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    return MakeShake(TweenKind::ShakeRotation, t, d, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                 bool fadeOut) {
    return MakeShake(TweenKind::ShakeScale, t, d, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float d, float strength, int vibrato, float randomness,
                 bool fadeOut) {
    return ShakeScale(t, d, Vector3(strength), vibrato, randomness, fadeOut);
}

}  // namespace Tweens

}  // namespace Engine
