/*
 * Moves the character by the joystick and lets the camera rig follow it. The character's
 * controller looks up its speed stat once at start, then each frame reads the current value, steps
 * the navigation agent and reports the speed really reached to the animator. The camera's
 * controller remembers the rig's starting height and eases the rig towards a point on that plane,
 * found by going back from the character against the camera's view.
 */
#include "game/harvesting/Movement.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/SceneObject.h"

namespace Zembrin::Bramblewick::Harvesting {

using Engine::Vector3;
using Tessel::Backbone::Users::Components::StatsComponent;

void CharacterMovementController::OnStart() {
    Engine::SceneObject* self = Owner();
    _navigationAgent = self->GetComponent<Engine::NavigationAgent>();
    _animator = self->GetComponent<Engine::Animator>();
    if (_navigationAgent) {
        // The heading is set in OnFrame, so the agent must not turn the character as well.
        _navigationAgent->turns = false;
    }
    _previousPosition = GetTransform()->Position();
    if (!_userCarrier || !_userCarrier->Current || !_movementSpeedStatModel) {
        throw Engine::InvalidOperation(
            "The character has no profile or movement speed stat to walk by");
    }
    auto stats = _userCarrier->Current->GetComponent<StatsComponent>();
    if (!stats || !stats->Stats) {
        throw Engine::InvalidOperation("The profile has no stats component");
    }
    _stats = stats->Stats;
    _movementSpeedStat = &stats->Find<float>(_movementSpeedStatModel);
}

void CharacterMovementController::OnFrame() {
    if (!_movementSpeedStat || !_navigationAgent) {
        return;
    }
    const float speed = _movementSpeedStat->CurrentValue();
    _navigationAgent->speed = speed;
    const float h = dynamicJoystick ? dynamicJoystick->Horizontal() : 0.0f;
    const float v = dynamicJoystick ? dynamicJoystick->Vertical() : 0.0f;
    _movement = Vector3(h, 0.0f, v);
    // With the stick at 0.5, a speed of 4 and a frame of 0.02 s, the step is 0.04 units.
    _navigationAgent->Move(_movement * Engine::Time::Delta() * speed);
    if (std::abs(v) > 0.001f && std::abs(h) > 0.001f) {
        GetTransform()->LookAt(GetTransform()->Position() + _movement);
    }
    if (_animator) {
        _animator->SetParameter("Velocity", GetCurrentSpeed());
    }
}

// Each call moves the reference position, so a second call with no movement in between returns 0.
// At speed 4 and 0.02 s a full step is 0.08, so 0.04 walked gives 0.5.
float CharacterMovementController::GetCurrentSpeed() {
    const Vector3 position = GetTransform()->Position();
    const float fullStep =
        (_movementSpeedStat ? _movementSpeedStat->CurrentValue() : 0.0f) * Engine::Time::Delta();
    // A frame without time, or a speed of 0, has walked nothing.
    const float speed =
        fullStep > 0.0f ? glm::distance(position, _previousPosition) / fullStep : 0.0f;
    _previousPosition = position;
    return speed;
}

void CameraMovementController::OnCreate() {
    // Taken once, before the rig is moved: the camera point has the offset's height added, which
    // would pile up if the plane were read again from the moved rig.
    _planeHeight = GetTransform()->Position().y;
    if (_characterTransform && _cameraTransform) {
        GetTransform()->SetPosition(GetCameraPoint(*_characterTransform, _offset));
    }
}

void CameraMovementController::OnFrame() {
    if (!IsControlling.Value() || !_characterTransform || !_cameraTransform) {
        return;
    }
    const Vector3 p = GetCameraPoint(*_characterTransform, _offset);
    // The share of the remaining way to cover: _speed 5 in 0.02 s gives a tenth. The upper bound
    // keeps a long frame from overshooting the point.
    const float f = std::clamp(Engine::Time::Delta() * _speed, 0.0f, 1.0f);
    const Vector3 current = GetTransform()->Position();
    GetTransform()->SetPosition(current + (p - current) * f);
}

Vector3 CameraMovementController::GetCameraPoint(const Engine::Transform& target,
                                                 const Vector3& offset) const {
    if (!_cameraTransform) {
        throw Engine::InvalidOperation("The camera rig has no camera to look through");
    }
    const Vector3 origin = target.Position();
    const Vector3 direction = -_cameraTransform->Forward();
    // The ray origin + direction * t meets the plane y = height at t.
    if (std::abs(direction.y) < 1e-6f) {
        throw Engine::InvalidOperation("Camera plane was not reached");
    }
    // For a target at height 0, a plane at 10 and a view of (0, -0.8, 0.6), the direction is (0,
    // 0.8, -0.6) and t is 12.5, which puts the point 10 above and 7.5 behind the target before the
    // offset. A negative t means the plane lies the other way along the ray.
    const float t = (_planeHeight - origin.y) / direction.y;
    if (t < 0.0f) {
        throw Engine::InvalidOperation("Camera plane was not reached");
    }
    return origin + direction * t + offset;
}

}  // namespace Zembrin::Bramblewick::Harvesting
