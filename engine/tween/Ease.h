#pragma once

#include <cstdint>

namespace Engine {

// Easing kinds. Unset means the library's default, out-quad.
enum class Ease : int32_t {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
};

// The eased progress for t in [0, 1]; 0 gives 0 and 1 gives 1 for every kind.
float Evaluate(Ease ease, float t);

}  // namespace Engine
