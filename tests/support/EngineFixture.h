#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLoading.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/World.h"

namespace Testing {

// A whole headless engine: frame loop, world and asset loading, driven one
// frame at a time. Logs go to a capture that tests read.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        Engine::Clock::Reset();
        loop = std::make_unique<Engine::FrameLoop>();
        world = std::make_unique<Engine::World>();
        loading = std::make_unique<Engine::AssetLoading>();
        loop->AddSystem(loading.get());
        loop->AddSystem(world.get());
    }
    ~EngineFixture() override {
        loop->RemoveSystem(world.get());
        loop->RemoveSystem(loading.get());
        world.reset();
        loading.reset();
        loop.reset();
        Engine::Clock::Reset();
    }

    void Frame(float dt = 1.0f / 60.0f) { loop->Frame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
        }
    }

    Engine::ScopedLogCapture log;
    std::unique_ptr<Engine::FrameLoop> loop;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::AssetLoading> loading;
};

}  // namespace Testing
