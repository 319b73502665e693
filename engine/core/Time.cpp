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

float Time::DeltaTime() {
    const auto& s = State();
    return s.inFixedStep ? kFixedDeltaTime : s.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
double Time::TimeSinceStartAsDouble() {
    return State().time;
}
double Time::UnscaledTimeSinceStart() {
    return State().unscaledTime;
}
float Time::TimeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    State().timeScale = scale > 0.0f ? scale : 0.0f;
}
int64_t Time::FrameCount() {
    return State().frameCount;
}
bool Time::InFixedStep() {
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

int Clock::TakeFixedSteps(int maxSteps) {
    auto& s = State();
    // A little slack so that 0.02 + 0.02 + ... does not lose a step to rounding.
    constexpr double kSlack = 1e-9;
    int steps = 0;
    while (s.fixedAccumulator + kSlack >= Time::kFixedDeltaTime && steps < maxSteps) {
        s.fixedAccumulator -= Time::kFixedDeltaTime;
        ++steps;
    }
    if (steps == maxSteps) {
        s.fixedAccumulator =
            std::min(s.fixedAccumulator, static_cast<double>(Time::kFixedDeltaTime));
    }
    s.fixedAccumulator = std::max(s.fixedAccumulator, 0.0);
    return steps;
}

void Clock::SetInFixedStep(bool inStep) {
    State().inFixedStep = inStep;
}

}  // namespace Engine
