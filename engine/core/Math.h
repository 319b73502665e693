#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

// Euler angles in degrees (x, then y, then z about the fixed axes, as the
// editor writes them) to a rotation, and back.
Quaternion QuaternionFromEuler(const Vector3& degrees);
Vector3 EulerFromQuaternion(const Quaternion& rotation);

// The rotation whose forward (+z) is `forward` and whose up leans towards
// `up`. A zero or non-finite forward, or one along `up`, has no such
// rotation: `rotation` keeps the heading it had and the answer is false.
bool LookRotation(const Vector3& forward, const Vector3& up, Quaternion& rotation);

}  // namespace Engine
