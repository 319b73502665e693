/*
 * Turns a progress t into the eased progress of a chosen curve. Evaluate pins the ends to 0 and 1,
 * then switches on the curve. Several InOut curves join an In form to its mirror image through one
 * helper, and the bounce curves all come from OutBounce.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float OutBounce(float t) {
    // Four arcs of one parabola, with low points at 0, 0.75, 0.9375 and 0.984375. n is d squared,
    // so the arcs meet at 1: at t = 1/d the first gives n / (d * d) = 1 and the second 0.25 +
    // 0.75.
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) {
        return n * t * t;
    }
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

template <class In>
float InOut(float t, In in) {
    // Each half runs the In curve at double speed and half height, the second turned round. With x
    // * x, 0.25 gives 0.125 and 0.75 gives 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The formulas do not all hit the ends exactly: InExpo would give 2^-10, about 0.001, at 0.
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    constexpr float back = 1.70158f;
    auto inElastic = [](float x) {
        return -std::pow(2.0f, 10 * x - 10) * std::sin((x * 10 - 10.75f) * (2 * kPi / 3));
    };
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        // Unset shares the OutQuad curve: 0.5 gives 0.75.
        case Ease::Unset:
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return InOut(t, [](float x) { return x * x; });
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return InOut(t, [](float x) { return x * x * x; });
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return InOut(t, [](float x) { return x * x * x * x; });
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return InOut(t, [](float x) { return std::pow(2.0f, 10 * x - 10); });
        case Ease::InBack:
            // Dips below 0 before it rises: 0.5 gives about -0.088, so callers must accept results
            // outside 0 to 1.
            return (back + 1) * t * t * t - back * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (back + 1) * u * u * u + back * u * u;
        }
        case Ease::InOutBack:
            return InOut(t, [](float x) { return (back + 1) * x * x * x - back * x * x; });
        case Ease::InElastic:
            return inElastic(t);
        case Ease::OutElastic:
            return 1 - inElastic(1 - t);
        case Ease::InOutElastic:
            return InOut(t, inElastic);
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(t, [](float x) { return 1 - OutBounce(1 - x); });
    }
    // Reached by a value that matches no case, which then moves linearly.
    return t;
}

}  // namespace Engine
