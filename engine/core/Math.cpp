#include "engine/core/Math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace Engine {

Quaternion QuaternionFromEuler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    // Applied z first, then x, then y: yaw is the outermost turn.
    return glm::angleAxis(r.y, Vector3(0, 1, 0)) * glm::angleAxis(r.x, Vector3(1, 0, 0)) *
           glm::angleAxis(r.z, Vector3(0, 0, 1));
}

Vector3 EulerFromQuaternion(const Quaternion& rotation) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
    return glm::degrees(Vector3(x, y, z));
}

bool LookRotation(const Vector3& forward, const Vector3& up, Quaternion& rotation) {
    const float length = glm::length(forward);
    const float upLength = glm::length(up);
    if (!std::isfinite(length) || !std::isfinite(upLength) || length < 1e-6f || upLength < 1e-6f) {
        return false;
    }
    const Vector3 f = forward / length;
    // Along the up vector the sideways axis is undefined.
    if (glm::length(glm::cross(f, up / upLength)) < 1e-5f) {
        return false;
    }
    rotation = glm::quatLookAtLH(f, up / upLength);
    return true;
}

}  // namespace Engine
