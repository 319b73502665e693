// The island in play allocates nothing from frame to frame: walkers on the
// way, bushes trembling, the heartbeat's line, the physics steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameFixture.h"

namespace {

class SteadyFrameTest : public Testing::GameFixture {};

// Drops every line, so that only the log's own path is counted.
class Discard final : public Engine::ILogSink {
public:
    void Write(const Engine::LogEntry&) override {}
};

TEST_F(SteadyFrameTest, TheIslandInPlayAllocatesNothing) {
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    Frames(300);  // every pool and list at the size play needs
    const auto kept = Engine::Log::Sinks();
    Engine::Log::SetSinks({std::make_shared<Discard>()});
    const uint64_t before = Bench::AllocationCount();
    Frames(240);  // four heartbeats
    const uint64_t allocations = Bench::AllocationCount() - before;
    Engine::Log::SetSinks(kept);
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
