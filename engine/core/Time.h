#pragma once

#include <cstdint>

namespace Engine {

// Game time as the frame loop advances it. Everything reads it here; only
// the clock moves it, one frame at a time, so tests and bots drive it exactly.
class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;

    // Scaled frame delta; inside a physics step it reads the fixed step.
    static float Delta();
    static float RealDelta();
    static float PhysicsStep() { return kPhysicsStep; }
    // Scaled time since the clock started, as of the current frame.
    static float SinceStart() { return static_cast<float>(SinceStartPrecise()); }
    static double SinceStartPrecise();
    static double RealSinceStart();
    static float Scale();
    // Negative scales are taken as 0.
    static void SetScale(float scale);
    static int64_t Frame();
    static bool InPhysicsStep();
};

// The one thing that moves game time.
class Clock {
public:
    // Back to time 0, frame 0, scale 1.
    static void Reset();
    // Starts a new frame that lasts `realDelta` seconds (negatives count as 0).
    static void Advance(float realDelta);
    // The most fixed steps one frame runs: 0.16 s, more than the longest frame
    // that follows the wall clock (0.125 s) plus the remainder carried into it.
    static constexpr int kMostPhysicsSteps = 8;

    // Fixed steps owed since the last call, at most `maxSteps`; the excess is dropped
    // so that a long stall does not turn into a burst of physics.
    static int TakePhysicsSteps(int maxSteps = kMostPhysicsSteps);
    static void SetInPhysicsStep(bool inStep);
};

}  // namespace Engine
