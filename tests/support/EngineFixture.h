#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"
#ifdef BRAMBLEWICK_ASSETS_DIR
#include "tests/support/Languages.h"
#endif

namespace Testing {

// The game's runtime, headless, driven one frame at a time. Logs go to a
// capture that tests read; the wall clock is one the test moves.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
#ifdef BRAMBLEWICK_ASSETS_DIR
        SpeakEnglish();
#endif
        Engine::Clock::Reset();
        runtime = std::make_unique<Engine::Runtime>();
    }
    ~EngineFixture() override {
        runtime.reset();
        Engine::Clock::Reset();
    }

    // The game closes and starts again: a new runtime, as a new process has.
    void RestartRuntime() {
        runtime.reset();
        runtime = std::make_unique<Engine::Runtime>();
    }

    void Frame(float dt = 1.0f / 60.0f) {
        runtime->Frame(dt);
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
        }
    }
    // Frames that follow the wall clock, as a display showing `perSecond`
    // of them a second would run them, for `seconds` of that clock.
    void FramesOnClock(double perSecond, double seconds) {
        const auto n = static_cast<int>(std::lround(seconds * perSecond));
        for (int i = 0; i < n; ++i) {
            wallClock.Advance(1.0 / perSecond);
            runtime->FrameByClock();
        }
    }

    Engine::World* world() const {
        return &runtime->GetWorld();
    }

    Engine::ScopedLogCapture log;
    Engine::ManualWallClock wallClock;
    Engine::WallClockInUse wallClockInUse{wallClock};
    std::unique_ptr<Engine::Runtime> runtime;
};

}  // namespace Testing
