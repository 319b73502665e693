#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/World.h"
#include "engine/runtime/Runtime.h"

namespace Testing {

// The game's runtime, headless, driven one frame at a time. Logs go to a
// capture that tests read.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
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

    void Frame(float dt = 1.0f / 60.0f) { runtime->Frame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
        }
    }

    Engine::World* world() const { return &runtime->GetWorld(); }

    Engine::ScopedLogCapture log;
    std::unique_ptr<Engine::Runtime> runtime;
};

}  // namespace Testing
