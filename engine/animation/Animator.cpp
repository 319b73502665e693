/*
 * Holds named float values for an animator and turns one of them into a walking bounce and roll.
 * Each frame WalkCycle reads its parameter, eases a weight toward it, advances a phase and writes
 * the transform. Both offsets are applied to the rest pose that OnStart captured, so OnStart has
 * to come first and the offsets cannot pile up from frame to frame.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/Transform.h"

namespace Engine {

AnimatorParameter* Animator::Find(std::string_view name) {
    for (auto& p : parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

bool Animator::HasParameter(std::string_view name) const {
    return const_cast<Animator*>(this)->Find(name) != nullptr;
}

void Animator::WarnOnce(std::string_view name) const {
    // emplace reports an insertion only the first time a name is seen, so a lookup made every
    // frame logs once.
    if (_warned.emplace(name).second) {
        Log::Warning("The animator has no parameter \"" + std::string(name) + "\"", this);
    }
}

void Animator::SetParameter(std::string_view name, float value) {
    if (AnimatorParameter* p = Find(name)) {
        p->value = value;
    } else {
        WarnOnce(name);
    }
}

float Animator::Parameter(std::string_view name) const {
    if (const AnimatorParameter* p = const_cast<Animator*>(this)->Find(name)) {
        return p->value;
    }
    WarnOnce(name);
    return 0.0f;
}

void WalkCycle::OnStart() {
    _restPosition = GetTransform()->LocalPosition();
    _restRotation = GetTransform()->LocalRotation();
}

void WalkCycle::OnFrame() {
    const float dt = Time::Delta();
    // Up to 1.5 is let through, so a fast walker bounces 0.08 * 1.5 = 0.12 at the default.
    const float speed = animator ? std::clamp(animator->Parameter(parameter), 0.0f, 1.5f) : 0.0f;
    // Eased in and out, so starting and stopping do not jolt.
    _weight += (speed - _weight) * std::min(1.0f, dt * 10.0f);
    // Easing only nears zero; the snap gives the exact 0 that the standing test below compares
    // with.
    if (_weight < 1e-3f) {
        _weight = 0.0f;
        _phase = 0.0f;
    }
    // One step is half a turn of the sine.
    _phase += dt * stepsPerSecond * 3.14159265f * std::max(_weight, 0.5f);
    Transform* self = GetTransform();
    // Standing, as it stood last frame: the rest it would show again is
    // what it shows.
    if (_weight == 0.0f && _restShown &&
        std::memcmp(&self->LocalPosition(), &_shownPosition, sizeof _shownPosition) == 0 &&
        std::memcmp(&self->LocalRotation(), &_shownRotation, sizeof _shownRotation) == 0) {
        return;
    }
    // The bounce takes the absolute value and peaks every step; the roll keeps the sign and so
    // changes sides.
    const float step = std::sin(_phase);
    self->SetLocalPosition(_restPosition + Vector3(0.0f, std::abs(step) * bounce * _weight, 0.0f));
    // A roll about z alone: what QuaternionFromEuler makes of (0, 0, angle),
    // without its two turns by nothing.
    const float half = glm::radians(step * roll * _weight) * 0.5f;
    self->SetLocalRotation(_restRotation * Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half)));
    _restShown = _weight == 0.0f;
    _shownPosition = self->LocalPosition();
    _shownRotation = self->LocalRotation();
}

}  // namespace Engine
