#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {

namespace {

struct ClockState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedAccumulator = 0.0;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

float Time::Delta() {
    const auto& s = State();
    return s.inFixedStep ? kPhysicsStep : s.deltaTime;
}
float Time::RealDelta() {
    return State().unscaledDeltaTime;
}
double Time::SinceStartPrecise() {
    return State().time;
}
double Time::RealSinceStart() {
    return State().unscaledTime;
}
float Time::Scale() {
    return State().timeScale;
}
void Time::SetScale(float scale) {
    State().timeScale = scale > 0.0f ? scale : 0.0f;
}
int64_t Time::Frame() {
    return State().frameCount;
}
bool Time::InPhysicsStep() {
    return State().inFixedStep;
}

void Clock::Reset() {
    State() = ClockState{};
}

void Clock::Advance(float unscaledDelta) {
    auto& s = State();
    s.unscaledDeltaTime = std::max(unscaledDelta, 0.0f);
    s.deltaTime = s.unscaledDeltaTime * s.timeScale;
    s.unscaledTime += s.unscaledDeltaTime;
    s.time += s.deltaTime;
    s.fixedAccumulator += s.deltaTime;
    ++s.frameCount;
}

int Clock::TakePhysicsSteps(int maxSteps) {
    auto& s = State();
    // A little slack so that 0.02 + 0.02 + ... does not lose a step to rounding.
    constexpr double kSlack = 1e-9;
    int steps = 0;
    while (s.fixedAccumulator + kSlack >= Time::kPhysicsStep && steps < maxSteps) {
        s.fixedAccumulator -= Time::kPhysicsStep;
        ++steps;
    }
    if (steps == maxSteps) {
        s.fixedAccumulator = std::min(s.fixedAccumulator, static_cast<double>(Time::kPhysicsStep));
    }
    s.fixedAccumulator = std::max(s.fixedAccumulator, 0.0);
    return steps;
}

void Clock::SetInPhysicsStep(bool inStep) {
    State().inFixedStep = inStep;
}

}  // namespace Engine
