#pragma once

#include <cstdint>

namespace Engine {

// Game time as the frame loop advances it. Everything reads it here; only
// the clock moves it, one frame at a time, so tests and bots drive it exactly.
class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    // Scaled frame delta; inside a physics step it reads the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime() { return kFixedDeltaTime; }
    // Scaled time since the clock started, as of the current frame.
    static float TimeSinceStart() { return static_cast<float>(TimeSinceStartAsDouble()); }
    static double TimeSinceStartAsDouble();
    static double UnscaledTimeSinceStart();
    static float TimeScale();
    // Negative scales are taken as 0.
    static void SetTimeScale(float scale);
    static int64_t FrameCount();
    static bool InFixedStep();
};

// The one thing that moves game time.
class Clock {
public:
    // Back to time 0, frame 0, scale 1.
    static void Reset();
    // Starts a new frame that lasts `unscaledDelta` seconds (negatives count as 0).
    static void Advance(float unscaledDelta);
    // Fixed steps owed since the last call, at most `maxSteps`; the excess is dropped
    // so that a long stall does not turn into a burst of physics.
    static int TakeFixedSteps(int maxSteps = 8);
    static void SetInFixedStep(bool inStep);
};

}  // namespace Engine
