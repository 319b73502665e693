// Tweens of plain values through a getter and a setter: floats, vectors,
// colours.
#include "engine/tween/TweenKinds.h"

namespace Engine {

namespace Detail {

namespace {
void BeginFloat(TweenCore& core, Transform*) {
    // Without a getter the tween starts from the value stored in from.
    core.start.x = core.getFloat ? core.getFloat() : core.from.x;
}
void ApplyFloat(TweenCore& core, Transform*, float t, float e) {
    if (core.setFloat) {
        // The target is passed on exactly at the end, so neither the ease nor rounding can leave
        // the value short of it.
        core.setFloat(t >= 1.0f ? core.to.x : glm::mix(core.start.x, core.to.x, e));
    }
}

void BeginVector3(TweenCore& core, Transform*) {
    // The getter is asked once, at the beginning; later outside changes to the value are
    // overwritten by the setter's next call.
    core.start = V4(core.getVector ? core.getVector() : V3(core.from));
}
void ApplyVector3(TweenCore& core, Transform*, float t, float e) {
    if (core.setVector) {
        core.setVector(t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e));
    }
}

void BeginColor(TweenCore& core, Transform*) {
    if (core.getColor) {
        const Color c = core.getColor();
        // Channels sit in r, g, b, a order as x, y, z, w, the same order ApplyColor and To use.
        core.start = Vector4(c.r, c.g, c.b, c.a);
    }
}
void ApplyColor(TweenCore& core, Transform*, float t, float e) {
    if (core.setColor) {
        // Alpha is blended like the other channels: from 1 to 0 at e 0.25 it is 0.75.
        const Vector4 c = t >= 1.0f ? core.to : glm::mix(core.start, core.to, e);
        core.setColor(Color{c.x, c.y, c.z, c.w});
    }
}
}  // namespace

const TweenKindOps kFloatOps{BeginFloat, ApplyFloat, false};
const TweenKindOps kVector3Ops{BeginVector3, ApplyVector3, false};
const TweenKindOps kColorOps{BeginColor, ApplyColor, false};

}  // namespace Detail

namespace Tweens {

using Detail::MakeTween;
using Detail::TweenCore;
using Detail::TweenKind;

// Nothing is read yet: the getter first runs in BeginFloat. Both functions are kept and called
// later, so whatever they capture by reference must outlive the tween.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float d) {
    TweenCore* core = MakeTween(TweenKind::Float, nullptr, d);
    core->getFloat = std::move(getter);
    core->setFloat = std::move(setter);
    core->to.x = to;
    return Tween::Wrap(core);
}
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
         float d) {
    TweenCore* core = MakeTween(TweenKind::Vector3, nullptr, d);
    core->getVector = std::move(getter);
    core->setVector = std::move(setter);
    core->to = Detail::V4(to);
    return Tween::Wrap(core);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float d) {
    TweenCore* core = MakeTween(TweenKind::Color, nullptr, d);
    core->getColor = std::move(getter);
    core->setColor = std::move(setter);
    core->to = Vector4(to.r, to.g, to.b, to.a);
    return Tween::Wrap(core);
}

}  // namespace Tweens

}  // namespace Engine
