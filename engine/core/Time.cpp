/*
 * Keeps one shared set of clock values that Clock moves and Time exposes. Advance starts a frame,
 * scales its length and adds it both to game time and to the physics time owed. TakePhysicsSteps
 * then turns that debt into a count of fixed steps and leaves the remainder for later frames.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {

namespace {

struct ClockState {
    float delta = 0.0f;
    float realDelta = 0.0f;
    double time = 0.0;
    double realTime = 0.0;
    double physicsOwed = 0.0;
    float scale = 1.0f;
    int64_t frame = 0;
    bool inPhysicsStep = false;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

float Time::Delta() {
    const auto& s = State();
    return s.inPhysicsStep ? kPhysicsStep : s.delta;
}
float Time::RealDelta() {
    return State().realDelta;
}
double Time::SinceStartPrecise() {
    return State().time;
}
double Time::RealSinceStart() {
    return State().realTime;
}
float Time::Scale() {
    return State().scale;
}
void Time::SetScale(float scale) {
    // The test is false for NaN too, so that also becomes 0.
    State().scale = scale > 0.0f ? scale : 0.0f;
}
int64_t Time::Frame() {
    return State().frame;
}
bool Time::InPhysicsStep() {
    return State().inPhysicsStep;
}

void Clock::Reset() {
    State() = ClockState{};
}

void Clock::Advance(float realDelta) {
    auto& s = State();
    s.realDelta = std::max(realDelta, 0.0f);
    s.delta = s.realDelta * s.scale;
    s.realTime += s.realDelta;
    s.time += s.delta;
    s.physicsOwed += s.delta;
    ++s.frame;
}

int Clock::TakePhysicsSteps(int maxSteps) {
    auto& s = State();
    // A little slack so that 0.02 + 0.02 + ... does not lose a step to rounding.
    constexpr double kSlack = 1e-9;
    int steps = 0;
    while (s.physicsOwed + kSlack >= Time::kPhysicsStep && steps < maxSteps) {
        s.physicsOwed -= Time::kPhysicsStep;
        ++steps;
    }
    if (steps == maxSteps) {
        // With 0.25 owed and 8 steps allowed, 0.16 is taken and the 0.09 left is cut to 0.02, one
        // step for the next call.
        s.physicsOwed = std::min(s.physicsOwed, static_cast<double>(Time::kPhysicsStep));
    }
    // The slack can grant a step a hair early, which leaves a tiny negative debt.
    s.physicsOwed = std::max(s.physicsOwed, 0.0);
    return steps;
}

void Clock::SetInPhysicsStep(bool inStep) {
    State().inPhysicsStep = inStep;
}

}  // namespace Engine
